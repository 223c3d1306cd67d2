// The launcher's words in the user's language: which language it speaks, where it falls back on
// English, and every reason's words in every language with their inserts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <set>
#include <string>
#include <vector>

#include "launcher/launcher_main.h"
#include "launcher/refusal.h"
#include "platform/language.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/words.h"
#include "tests/unit/case_name.h"
#include "tests/unit/fake_platform.h"

namespace {

ShownPath Shown(const wchar_t* path) { return ShownPath::AsTyped(path); }

// A refusal of each reason, with an error and a status where its words name them, and what the
// search found where its words tell it.
const std::vector<Refusal>& RefusalOfEachReason() {
  static const std::vector<Refusal> refusals = {
      {Reason::NoShortName, Shown(L"C:\\\u0141\\b.bas")},
      {Reason::ShortNameUnreadable, Shown(L"C:\\\u0141\\b.bas"), WindowsError{ERROR_ACCESS_DENIED}},
      {Reason::ShortNameOfAnother, Shown(L"C:\\\u0141\\b.bas")},
      {Reason::ShortNameNotExact, Shown(L"C:\\\u0141\\b.bas")},
      {Reason::DroppedDotOrSpace, Shown(L"C:\\w\\b.bas.")},
      {Reason::Device, Shown(L"C:\\w\\nul.bas")},
      {Reason::LookupFailed, Shown(L"C:\\w\\b.bas"), WindowsError{ERROR_ACCESS_DENIED}},
      {Reason::FileTooDeep, Shown(L"C:\\deep\\b.bas")},
      {Reason::ArgumentNotExact, Shown(L"C:\\\u0141\\b.bas")},
      {Reason::FolderNotEntered, Shown(L"C:\\w\\"), WindowsError{ERROR_ACCESS_DENIED}},
      {Reason::NotFound, Shown(L"C:\\bin\\"),
       SearchFindings{Shown(L"C:\\w\\Tolvane.exe"),
                      {{NearMiss::OtherName, Shown(L"C:\\bin\\Tolvane.exe.exe")},
                       {NearMiss::Folder, Shown(L"C:\\bin\\Tolvane.exe")},
                       {NearMiss::Shortcut, Shown(L"C:\\bin\\Tolvane.exe.lnk")}}}},
      {Reason::NotFoundOnPath, Shown(L""), SearchFindings{Shown(L"C:\\w\\Tolvane.exe"), {}}},
      {Reason::ProgramTooDeep, Shown(L"C:\\deep\\Tolvane.exe")},
      {Reason::ProgramUnreachable, Shown(L"C:\\locked\\Tolvane.exe"),
       WindowsError{ERROR_ACCESS_DENIED}},
      {Reason::StartFailed, Shown(L"C:\\bin\\Tolvane.exe"), WindowsError{ERROR_BAD_EXE_FORMAT}},
      {Reason::NotAProgram, Shown(L"C:\\bin\\Tolvane.exe"), WindowsError{ERROR_BAD_EXE_FORMAT}},
      {Reason::WaitFailed, Shown(L"C:\\bin\\Tolvane.exe"), WindowsError{ERROR_INVALID_HANDLE}},
      {Reason::WaitFailedInJob, Shown(L"C:\\bin\\Tolvane.exe"), WindowsError{ERROR_INVALID_HANDLE}},
      {Reason::ExitStatusUnread, Shown(L"C:\\bin\\Tolvane.exe"), WindowsError{ERROR_INVALID_HANDLE}},
      {Reason::LoaderStatus, Shown(L"C:\\bin\\Tolvane.exe"), ExitStatus{0xC0000135},
       WindowsError{ERROR_MOD_NOT_FOUND}},
      {Reason::Crashed, Shown(L"C:\\bin\\Tolvane.exe"), ExitStatus{0xC0000005}},
      {Reason::Crashed, Shown(L"C:\\bin\\Tolvane.exe"), ExitStatus{0xC0000420}},
  };
  return refusals;
}

// What the English words of a refusal show of its parts: a translation shows each of them too.
std::vector<std::wstring> InsertsShown(const std::wstring& english, const Refusal& refusal) {
  std::vector<std::wstring> candidates = {refusal.subject.text(), InterpreterProgram, L"1252",
                                          HexText(refusal.status.value),
                                          DecimalText(refusal.error.code)};
  if (refusal.findings.passedOver) candidates.push_back(refusal.findings.passedOver->text());
  for (const NearMissFile& nearMiss : refusal.findings.nearMisses) {
    candidates.push_back(nearMiss.path.text());
  }
  std::vector<std::wstring> shown;
  for (const std::wstring& candidate : candidates) {
    if (!candidate.empty() && english.find(candidate) != std::wstring::npos) {
      shown.push_back(candidate);
    }
  }
  return shown;
}

TEST(WordsTest, EveryReasonHasItsWordsInEveryLanguageWithEveryInsertTheEnglishShows) {
  for (const WordLanguage& language : WordLanguages) {
    for (const Refusal& refusal : RefusalOfEachReason()) {
      FakePlatform platform;
      const std::wstring english = WordsOf(platform, refusal, InEnglish);
      const std::wstring words = WordsOf(platform, refusal, {language.id, CP_UTF8});
      SCOPED_TRACE(Utf8(language.tag) + ": " + Utf8(english));
      ASSERT_FALSE(english.empty());
      EXPECT_EQ(words.find(L'{'), std::wstring::npos) << Utf8(words);
      for (const std::wstring& insert : InsertsShown(english, refusal)) {
        EXPECT_NE(words.find(insert), std::wstring::npos) << Utf8(insert) << " in " << Utf8(words);
      }
      if (language.id != EnglishLanguage) {
        EXPECT_NE(words, english);
      }
    }
  }
}

// Runs of three English words, in lower case, as a sentence has them between its inserts.
std::vector<std::wstring> RunsOfThreeWords(std::wstring_view sentence) {
  std::vector<std::wstring> words;
  std::wstring word;
  bool inInsert = false;
  for (const WCHAR c : std::wstring(sentence) + L" ") {
    if (c == L'{') inInsert = true;
    const bool letter = !inInsert && ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'));
    if (letter) {
      word += static_cast<WCHAR>(std::towlower(static_cast<wint_t>(c)));
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
    if (c == L'}') inInsert = false;
  }
  std::vector<std::wstring> runs;
  for (std::size_t i = 0; i + 3 <= words.size(); ++i) {
    runs.push_back(words[i] + L" " + words[i + 1] + L" " + words[i + 2]);
  }
  return runs;
}

TEST(WordsTest, NoTranslatedSentenceKeepsAPhraseOfItsEnglish) {
  FakePlatform platform;
  for (unsigned number = 1; number <= LastWord; ++number) {
    const Word word = static_cast<Word>(number);
    const std::wstring english = SentenceOf(platform, word, EnglishLanguage);
    ASSERT_FALSE(english.empty()) << number;
    for (const WordLanguage& language : WordLanguages) {
      if (language.id == EnglishLanguage) continue;
      const std::vector<std::wstring> runs = RunsOfThreeWords(SentenceOf(platform, word, language.id));
      for (const std::wstring& run : RunsOfThreeWords(english)) {
        EXPECT_EQ(std::count(runs.begin(), runs.end(), run), 0)
            << Utf8(language.tag) << " keeps \"" << Utf8(run) << "\" of: " << Utf8(english);
      }
    }
  }
}

// The display language Windows names, and the words a device's name is refused with.
struct ChoiceCase {
  const char* what;
  std::vector<std::wstring> preferred;
  const char* words;
};

const ChoiceCase ChoiceCases[] = {
    {"English", {L"en-US"}, "Cannot run nul.bas: it names a device, not a file"},
    {"German", {L"de-DE"},
     "nul.bas kann nicht ausgeführt werden: Der Name bezeichnet ein Gerät, keine Datei"},
    {"German of Austria, by its primary language", {L"de-AT"},
     "nul.bas kann nicht ausgeführt werden: Der Name bezeichnet ein Gerät, keine Datei"},
    {"German of Switzerland", {L"de-CH"},
     "nul.bas kann nicht ausgeführt werden: Der Name bezeichnet ein Gerät, keine Datei"},
    {"French", {L"fr-FR"}, "Impossible d'exécuter nul.bas : il désigne un périphérique, pas un fichier"},
    {"French of Canada", {L"fr-CA"},
     "Impossible d'exécuter nul.bas : il désigne un périphérique, pas un fichier"},
    {"Spanish", {L"es-ES"}, "No se puede ejecutar nul.bas: designa un dispositivo, no un archivo"},
    {"Spanish of Mexico", {L"es-MX"},
     "No se puede ejecutar nul.bas: designa un dispositivo, no un archivo"},
    {"Japanese", {L"ja-JP"},
     "nul.bas を実行できません：ファイルではなくデバイスを指しています。"},
    {"Chinese", {L"zh-CN"}, "无法运行 nul.bas：它指向一个设备，而不是文件"},
    {"a language the launcher lacks, then French", {L"it-IT", L"fr-FR"},
     "Impossible d'exécuter nul.bas : il désigne un périphérique, pas un fichier"},
    {"British English before German", {L"en-GB", L"de-DE"},
     "Cannot run nul.bas: it names a device, not a file"},
    {"only languages the launcher lacks", {L"it-IT", L"ko-KR"},
     "Cannot run nul.bas: it names a device, not a file"},
    {"none named", {}, "Cannot run nul.bas: it names a device, not a file"},
    {"a name in small letters", {L"DE-de"},
     "nul.bas kann nicht ausgeführt werden: Der Name bezeichnet ein Gerät, keine Datei"},
};

class ChoiceTest : public testing::TestWithParam<ChoiceCase> {};

// In a box, which shows every language, so that only the choice decides.
TEST_P(ChoiceTest, TheFirstDisplayLanguageTheLauncherSpeaksExactlyOrByItsPrimaryLanguage) {
  FakePlatform platform;
  platform.preferredLanguages = GetParam().preferred;
  platform.consoleProcessCount = 1;
  EXPECT_EQ(Report(platform, {Reason::Device, Shown(L"nul.bas")}), ExitStatusRefused);
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, GetParam().words);
  EXPECT_EQ(platform.boxes[0].caption, "Win32 Tolvane");
}

INSTANTIATE_TEST_SUITE_P(Cases, ChoiceTest, testing::ValuesIn(ChoiceCases), CaseName<ChoiceCase>);

// Where the words go: a console shows its output code page, a file or pipe holds the ANSI code
// page's bytes; the box shows any language. The words of an interpreter that may not be read, with
// Windows' words for access denied in the same language.
struct DestinationCase {
  const char* what;
  const wchar_t* display;
  UINT ansiCodePage;
  bool console;
  UINT consoleCodePage;
  const char* standardError;  // as a console shows it, or the file's bytes read as UTF-8
  const char* box;
};

const char* const EnglishWords =
    "Cannot reach C:\\locked\\Tolvane.exe: Access is denied. (error 5) Ask whoever looks after the "
    "computer for access to it, or put Tolvane.exe in a folder that you can read.";
const char* const GermanWords =
    "Auf C:\\locked\\Tolvane.exe kann nicht zugegriffen werden: Zugriff verweigert (Fehler 5) "
    "Bitten Sie die Person, die den Computer betreut, um Zugriff darauf, oder legen Sie Tolvane.exe "
    "in einem Ordner ab, den Sie lesen können.";
const char* const JapaneseWords =
    "C:\\locked\\Tolvane.exe にアクセスできません：アクセスが拒否されました。 (エラー 5) "
    "コンピューターの管理者にアクセス許可を依頼するか、Tolvane.exe を読み取りできるフォルダーに"
    "置いてください。";
const char* const ChineseWords =
    "无法访问 C:\\locked\\Tolvane.exe：拒绝访问。 (错误 5) 请向管理这台计算机的人员申请访问权限，"
    "或者将 Tolvane.exe 放在您可以读取的文件夹中。";

const DestinationCase DestinationCases[] = {
    {"German, a file in 1252", L"de-DE", 1252, false, 0, GermanWords, GermanWords},
    {"German, a console in 850", L"de-DE", 1252, true, 850, GermanWords, GermanWords},
    {"Japanese, a file in 932", L"ja-JP", 932, false, 0, JapaneseWords, JapaneseWords},
    {"Japanese, a console in 932", L"ja-JP", 932, true, 932, JapaneseWords, JapaneseWords},
    {"Japanese on a Western machine, a file in 1252", L"ja-JP", 1252, false, 0, EnglishWords,
     JapaneseWords},
    {"Japanese on a Western machine, a console in 437", L"ja-JP", 1252, true, 437, EnglishWords,
     JapaneseWords},
    {"Japanese, a file in 932 and a console in 437", L"ja-JP", 932, true, 437, EnglishWords,
     JapaneseWords},
    {"Japanese, a console in UTF-8", L"ja-JP", 1252, true, CP_UTF8, JapaneseWords, JapaneseWords},
    {"Chinese, a file in 936", L"zh-CN", 936, false, 0, ChineseWords, ChineseWords},
    {"Chinese on a Western machine, a file in 1252", L"zh-CN", 1252, false, 0, EnglishWords,
     ChineseWords},
    {"English, a file in 932", L"en-US", 932, false, 0, EnglishWords, EnglishWords},
};

// The fake's file bytes read as UTF-8: its 1252 writes the characters up to U+00FF as one byte,
// its 932 and 936 their CJK characters as UTF-8.
std::string AsUtf8(const FakePlatform& platform, const std::string& bytes) {
  if (platform.codePage != 1252) return bytes;
  std::wstring wide(bytes.begin(), bytes.end());
  for (WCHAR& c : wide) c = static_cast<unsigned char>(c);
  return Utf8(wide);
}

class DestinationTest : public testing::TestWithParam<DestinationCase> {};

TEST_P(DestinationTest, TheUsersLanguageWhereItCanBeShownAndEnglishElsewhere) {
  const DestinationCase& c = GetParam();
  FakePlatform platform;
  platform.preferredLanguages = {c.display};
  platform.codePage = c.ansiCodePage;
  if (c.ansiCodePage == 932) platform.leadByteRanges = {{0x81, 0x9F}, {0xE0, 0xFC}};
  if (c.ansiCodePage == 936) platform.leadByteRanges = {{0x81, 0xFE}};
  platform.standardErrorIsConsole = c.console;
  platform.consoleOutputCodePage = c.consoleCodePage;
  platform.consoleProcessCount = 1;
  EXPECT_EQ(Report(platform, {Reason::ProgramUnreachable, Shown(L"C:\\locked\\Tolvane.exe"),
                              WindowsError{ERROR_ACCESS_DENIED}}),
            ExitStatusRefused);
  const std::string written = c.console ? platform.standardError
                                        : AsUtf8(platform, platform.standardError);
  EXPECT_EQ(written, std::string(c.standardError) + "\r\n");
  EXPECT_EQ(written.find('?'), std::string::npos);
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, c.box);
}

INSTANTIATE_TEST_SUITE_P(Cases, DestinationTest, testing::ValuesIn(DestinationCases),
                         CaseName<DestinationCase>);

// Windows without the user's language pack answers FormatMessageW in that language with an error:
// its words come in its own default language then, and where the code page cannot hold that
// either, the code stands alone rather than a row of question marks.
TEST(WordsTest, WindowsWordsInItsDefaultLanguageWhereItLacksTheUsersAndOnlyWhereTheyCanBeShown) {
  struct Case {
    const char* what;
    const wchar_t* display;
    std::set<DWORD> installed;
    DWORD defaultLanguage;
    const char* words;
  };
  const Case cases[] = {
      {"German without the German messages", L"de-DE", {0x0409}, 0x0409,
       "Auf C:\\locked\\Tolvane.exe kann nicht zugegriffen werden: Access is denied. (Fehler 5) "
       "Bitten"},
      {"Japanese in English on a Western code page, a Windows of Japanese messages only", L"ja-JP",
       {0x0411}, 0x0411, "Cannot reach C:\\locked\\Tolvane.exe: (error 5) Ask"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform platform;
    platform.preferredLanguages = {c.display};
    platform.messageLanguages = c.installed;
    platform.defaultMessageLanguage = c.defaultLanguage;
    Report(platform, {Reason::ProgramUnreachable, Shown(L"C:\\locked\\Tolvane.exe"),
                      WindowsError{ERROR_ACCESS_DENIED}});
    EXPECT_EQ(AsUtf8(platform, platform.standardError).rfind(c.words, 0), 0u)
        << platform.standardError;
  }
}

// A drop from the graphical shell that the interpreter fails, in a console window of the
// launcher's own.
FakePlatform FailedInAWindowOfItsOwn(const wchar_t* display, UINT codePage, DWORD status) {
  FakePlatform platform;
  platform.commandLine = R"(TolvaneLauncher.exe C:\work\demo.bas)";
  platform.files.AddFile(LR"(C:\work\demo.bas)");
  platform.preferredLanguages = {display};
  platform.codePage = codePage;
  if (codePage == 932) platform.leadByteRanges = {{0x81, 0x9F}, {0xE0, 0xFC}};
  platform.consoleOutputCodePage = codePage;
  platform.consoleProcessCount = 1;
  platform.standardOutputIsConsole = true;
  platform.standardInputIsConsole = true;
  platform.childExitCode = status;
  INPUT_RECORD key{};
  key.EventType = KEY_EVENT;
  key.Event.KeyEvent.bKeyDown = TRUE;
  key.Event.KeyEvent.wVirtualKeyCode = 'A';
  platform.arrivingInput = {{{key}, std::nullopt}};
  return platform;
}

TEST(WordsTest, TheLineThatAsksForAKeyIsInTheLanguageTheConsoleShows) {
  struct Case {
    const wchar_t* display;
    UINT codePage;
    DWORD status;
    const char* line;
  };
  const Case cases[] = {
      {L"de-DE", 1252, 18,
       "Tolvane.exe wurde mit dem Status 18 beendet. Drücken Sie eine beliebige Taste, um dieses "
       "Fenster zu schließen."},
      {L"fr-FR", 1252, 0xFFFFFFFF,
       "Tolvane.exe s'est terminé avec le code 4294967295 (0xFFFFFFFF). Appuyez sur une touche pour "
       "fermer cette fenêtre."},
      {L"ja-JP", 932, 18,
       "Tolvane.exe は終了コード 18 で終了しました。このウィンドウを閉じるには、何かキーを押して"
       "ください。"},
      {L"ja-JP", 437, 18, "Tolvane.exe ended with status 18. Press a key to close this window."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    FakePlatform platform = FailedInAWindowOfItsOwn(c.display, c.codePage, c.status);
    EXPECT_EQ(RunWithRuntime(platform, LauncherMain), 0u);
    // After the six lines, unchanged in every language.
    EXPECT_EQ(platform.standardOutput,
              "C:\\start\r\n\r\nC:\\work\r\n\r\nC:\\work\\demo.bas\r\n\r\n" + std::string(c.line) +
                  "\r\n");
  }
}

TEST(WordsTest, AFailedWriteToStandardOutputIsToldInTheUsersLanguage) {
  FakePlatform platform;
  platform.commandLine = R"(TolvaneLauncher.exe C:\work\demo.bas)";
  platform.files.AddFile(LR"(C:\work\demo.bas)");
  platform.preferredLanguages = {L"de-DE"};
  platform.standardOutputError = ERROR_DISK_FULL;
  EXPECT_EQ(RunWithRuntime(platform, LauncherMain), ExitStatusOutputFailed);
  EXPECT_EQ(AsUtf8(platform, platform.standardError),
            "In die Standardausgabe kann nicht geschrieben werden: Auf dem Datenträger ist nicht "
            "genügend Speicherplatz vorhanden. (Fehler 112)\r\n");
  EXPECT_TRUE(platform.children.empty());
}

// The usage notice and the title are the launcher's fixed texts, in every language.
TEST(WordsTest, TheUsageNoticeAndTheTitleStayAsTheyAre) {
  for (const WordLanguage& language : WordLanguages) {
    FakePlatform platform;
    platform.preferredLanguages = {language.tag};
    EXPECT_EQ(RunWithRuntime(platform, LauncherMain), 0u);
    EXPECT_EQ(platform.title, "Win32 Tolvane");
    ASSERT_EQ(platform.boxes.size(), 1u) << Utf8(language.tag);
    EXPECT_EQ(platform.boxes[0].text,
              "    Drop your basic program    \r    onto the icon to run it    \r    with Tolvane    ");
    EXPECT_EQ(platform.boxes[0].caption, "Information");
  }
}

}  // namespace
