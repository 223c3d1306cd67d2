// Why a launch ends with the interpreter not run on the file as meant: the reasons, their words in
// each language (launcher/words), and the one way every reason is reported and ends the launch.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "launcher/path_forms.h"
#include "platform/language.h"
#include "platform/platform.h"
#include "platform/words.h"

// The launcher's exit status after any refusal.
constexpr DWORD ExitStatusRefused = 2;

enum class Reason {
  // A name that the code page cannot hold, whose short form cannot stand in for it either:
  NoShortName,          // it has none, nor can its own folder be entered for its name alone
  ShortNameUnreadable,  // the platform cannot read it (error)
  ShortNameOfAnother,   // it reads back as another file
  ShortNameNotExact,    // the code page cannot hold it either
  // A name that Windows reads as another file, or as no file.
  DroppedDotOrSpace,
  Device,
  LookupFailed,  // the platform could not say whether the file spelled is there (error)
  FileTooDeep,   // its path is too long for an ANSI program, and it has no short form
  // The interpreter.
  NotFound,        // in the launcher's folder (the subject) nor in a folder of PATH
  NotFoundOnPath,  // in a folder of PATH, the launcher's own folder not searched
  ProgramTooDeep,  // every form of its path is too long for the ANSI functions to start it by
  StartFailed,     // the platform would not start it (error)
  NotAProgram,     // the platform reads it as no program that it can run (error)
  LoaderStatus,    // it ended with a status of the loader's (status, and the error it stands for)
  Crashed,         // it ended with an exception's status (status)
  WaitFailed,      // its end cannot be waited for (error): it is left running
  WaitFailedInJob,  // nor can it be left running: it ends with the launcher (error, the wait's)
  ExitStatusUnread,  // it has ended, and its exit status cannot be read (error)
  // What a step could not do, told with Windows' reason where there is one.
  FolderNotEntered,      // the program's folder, entered by its characters, refused (error)
  ProgramUnreachable,    // a program file that Windows would not let be looked at (error)
  ArgumentNotExact,      // no form of the file that the interpreter is given is exact in the code page
};

// Something in the launcher's folder that a user may take for the interpreter.
enum class NearMiss {
  OtherName,  // a file whose name begins with the interpreter's, and goes on (Tolvane.exe.exe)
  Folder,     // a folder of the interpreter's name
  Shortcut,   // a shortcut to it (Tolvane.exe.lnk)
};

struct NearMissFile {
  NearMiss kind;
  ShownPath path;
};

// The parts of a refusal besides its reason and subject, each a type of its own, so that an error
// code and an exit status cannot take each other's place.
struct WindowsError {
  DWORD code = ERROR_SUCCESS;
};
struct ExitStatus {
  DWORD value = 0;
};

// What the search for the interpreter tells where it found none: the program of the interpreter's
// name that it left out by design, the one beside the dropped file, which came with the program
// (none when there is none), and what the user may have meant for the interpreter.
struct SearchFindings {
  std::optional<ShownPath> passedOver;
  std::vector<NearMissFile> nearMisses;
};

// Always made with its reason and its subject: there is no refusal of no reason. The subject is a
// path as the user knows it, the only form that words name.
struct Refusal {
  Refusal(Reason reason, ShownPath subject, WindowsError error = {})
      : reason(reason), subject(std::move(subject)), error(error) {}
  Refusal(Reason reason, ShownPath subject, ExitStatus status, WindowsError error = {})
      : reason(reason), subject(std::move(subject)), error(error), status(status) {}
  // The interpreter not found (NotFound, NotFoundOnPath), with what the search found instead.
  Refusal(Reason reason, ShownPath subject, SearchFindings findings)
      : reason(reason), subject(std::move(subject)), findings(std::move(findings)) {}

  Reason reason;
  ShownPath subject;  // the file, program or folder it is about
  WindowsError error;
  ExitStatus status;
  SearchFindings findings;
};

// What a step found, or why it found nothing.
template <typename Value>
using Found = std::variant<Value, Refusal>;

// The sentence that tells of a crash with an exception's status, which names what happened ("an
// access violation"); none for any other status, Ctrl+C's (STATUS_CONTROL_C_EXIT) among them,
// which a program ends with by design.
std::optional<Word> CrashWordsOf(DWORD status);

// The sentences that tell the user why, in the language spoken.
std::wstring WordsOf(Platform& platform, const Refusal& refusal, const Speech& speech);

// Tells why, in the user's language where it can be shown (language.h), on standard error and,
// when the launcher is alone on its console and a person can answer a box (session.h), in a box
// too: it was started from the graphical shell, and the window closes with it before anyone can
// read the line. A console shared with its caller stays, with the line on it. Returns
// ExitStatusRefused.
DWORD Report(Platform& platform, const Refusal& refusal);
