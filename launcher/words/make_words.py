#!/usr/bin/env python3
"""Makes the launcher's string tables from its words, one file of them per language, and stops the
build where the words are not whole: a sentence of English missing from a language or one that
English lacks, a translation whose inserts differ from the English sentence's, a brace that is no
insert, or a term of the glossary that a translation does not use where its English sentence does
(Windows' own word for it, in the case the glossary writes it).

    make_words.py WORDS_FOLDER OUTPUT_FOLDER

writes into OUTPUT_FOLDER:
  word_ids.h        the sentences' names and numbers, and the languages, for the launcher's code
  words.rc          a string table per language, tagged with its language, for the resource compiler
  words_table.inc   the same sentences as C++ rows, for the unit tests' platform
"""
import pathlib
import re
import sys

INSERT = re.compile(r"\{([a-z]+(?: [a-z]+)*)\}")
NAME = re.compile(r"^[A-Z][A-Za-z]*$")


class WordsError(Exception):
    pass


def read_lines(path):
    """The lines of a file of ours that are neither empty nor comments, with their numbers."""
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if line.strip() and not line.startswith("#"):
            yield number, line


def read_languages(folder):
    languages = []
    for number, line in read_lines(folder / "languages.txt"):
        parts = line.split(None, 3)
        if len(parts) != 4:
            raise WordsError(f"languages.txt:{number}: expected: file tag identifier name")
        file, tag, identifier, name = parts
        languages.append({"file": file, "tag": tag, "id": int(identifier, 16), "name": name})
    if not languages or languages[0]["file"] != "en":
        raise WordsError("languages.txt: English must come first")
    return languages


def read_words(path):
    """The sentences of one language, by name, in the file's order."""
    words = {}
    for number, line in read_lines(path):
        name, equals, text = line.partition(" = ")
        if not equals or not NAME.match(name):
            raise WordsError(f"{path.name}:{number}: expected: Name = words")
        if name in words:
            raise WordsError(f"{path.name}:{number}: {name} is there twice")
        text = text.strip()
        if not text:
            raise WordsError(f"{path.name}:{number}: {name} has no words")
        # A brace that does not belong to an insert is a misspelt insert.
        if "{" in INSERT.sub("", text) or "}" in INSERT.sub("", text):
            raise WordsError(f"{path.name}:{number}: {name} has a brace that is no insert")
        if any(ord(c) > 0xFFFF for c in text):
            raise WordsError(f"{path.name}:{number}: {name} has a character beyond U+FFFF")
        words[name] = text
    return words


def read_glossary(folder, languages):
    """Windows' terms: for each English term, its words in each language; any of the words that
    a "/" separates will do."""
    glossary = []
    for number, line in read_lines(folder / "glossary.txt"):
        columns = [column.strip() for column in line.split("|")]
        if len(columns) != len(languages):
            raise WordsError(f"glossary.txt:{number}: expected a column for each language")
        glossary.append([column.split("/") for column in columns])
    return glossary


def check(languages, all_words, glossary):
    english = all_words["en"]
    problems = []
    for language in languages[1:]:
        words = all_words[language["file"]]
        file = language["file"] + ".txt"
        for name in english.keys() - words.keys():
            problems.append(f"{file}: {name} has no words")
        for name in words.keys() - english.keys():
            problems.append(f"{file}: {name} is not a sentence of English")
        for name in english.keys() & words.keys():
            wanted = set(INSERT.findall(english[name]))
            given = set(INSERT.findall(words[name]))
            if wanted != given:
                problems.append(f"{file}: {name} has the inserts {sorted(given)}, English "
                                f"{sorted(wanted)}")
            english_text = INSERT.sub("", english[name])
            text = INSERT.sub("", words[name]).casefold()
            column = languages.index(language)
            for terms in glossary:
                used = any(re.search(rf"\b{re.escape(term)}s?\b", english_text)
                           for term in terms[0])
                if used and not any(term.casefold() in text for term in terms[column]):
                    problems.append(f"{file}: {name} says {terms[0][0]!r} without "
                                    f"{' or '.join(terms[column])!r}")
    if problems:
        raise WordsError("\n".join(sorted(problems)))


def rc_text(text):
    # The resource compiler reads its input as bytes of the build machine's code page: every
    # character outside ASCII goes in as its UTF-16 code, four digits, as it takes them.
    out = []
    for c in text:
        if c == '"':
            out.append('""')
        elif c == "\\":
            out.append("\\\\")
        elif 0x20 <= ord(c) < 0x7F:
            out.append(c)
        else:
            out.append(f"\\x{ord(c):04x}")
    return 'L"' + "".join(out) + '"'


def cpp_text(text):
    out = []
    for c in text:
        if c in '"\\':
            out.append("\\" + c)
        elif 0x20 <= ord(c) < 0x7F:
            out.append(c)
        else:
            out.append(f"\\u{ord(c):04x}")
    return 'L"' + "".join(out) + '"'


def write_if_changed(path, text):
    # Unchanged outputs keep their time, so that nothing that depends on them is built again.
    if not path.exists() or path.read_text(encoding="utf-8") != text:
        path.write_text(text, encoding="utf-8", newline="\n")


def main(words_folder, output_folder):
    languages = read_languages(words_folder)
    all_words = {language["file"]: read_words(words_folder / f"{language['file']}.txt")
                 for language in languages}
    check(languages, all_words, read_glossary(words_folder, languages))
    names = list(all_words["en"])
    numbers = {name: number for number, name in enumerate(names, 1)}

    made = "// Made by launcher/words/make_words.py from launcher/words: edit the words there.\n"
    header = [made, "#pragma once\n\n", '#include "platform/windows_types.h"\n\n',
              "// Each sentence of the launcher's, by the number of its string in every language's "
              "table.\n",
              "enum class Word : unsigned {\n"]
    header += [f"  {name} = {number},\n" for name, number in numbers.items()]
    header += ["};\n\n", f"constexpr unsigned LastWord = {len(names)};\n\n", "struct WordLanguage {\n  WORD id;\n  const WCHAR* tag;\n",
               "  const WCHAR* name;  // in English\n};\n\n",
               "constexpr WordLanguage WordLanguages[] = {\n"]
    header += [f"    {{0x{language['id']:04X}, L\"{language['tag']}\", L\"{language['name']}\"}},\n"
               for language in languages]
    header.append("};\n")

    rc = [made]
    table = [made]
    for language in languages:
        words = all_words[language["file"]]
        identifier = language["id"]
        rc.append(f"\n// {language['name']}\nLANGUAGE 0x{identifier & 0x3FF:02X}, "
                  f"0x{identifier >> 10:02X}\nSTRINGTABLE\nBEGIN\n")
        for name, number in numbers.items():
            rc.append(f"  {number}, {rc_text(words[name])}\n")
            table.append(f"{{0x{identifier:04X}, Word::{name}, {cpp_text(words[name])}}},\n")
        rc.append("END\n")

    output_folder.mkdir(parents=True, exist_ok=True)
    write_if_changed(output_folder / "word_ids.h", "".join(header))
    write_if_changed(output_folder / "words.rc", "".join(rc))
    write_if_changed(output_folder / "words_table.inc", "".join(table))


if __name__ == "__main__":
    try:
        main(pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]))
    except WordsError as problem:
        sys.exit(f"The launcher's words are not whole:\n{problem}")
