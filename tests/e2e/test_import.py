"""Import of the other formats through the options dialog: tab-separated text, a dictd dictionary
and a StarDict dictionary are chosen in the platform's file dialog, merged into the dictionary and
saved with it; a bad file brings an error box and merges nothing.

The fixtures are written here, byte by byte, from the formats' descriptions."""

import gzip
import os
import struct
import unittest

from harness import APPLICATION_TITLE, MAIN_WINDOW, E2ETestCase, Pattern

SETTINGS = ("Left=100", "Top=120", "Width=282", "Height=317", "DictMode=mode2",
            "Lenguage=English", "AlwaysOnTop=Normal", "TranslateDirection=E>S")
DICTIONARY = [("dog", "pas"), ("house", "kuća")]
OPTIONS_TITLE = "Zolvik V2.0 - Options"
FILE_DIALOG = Pattern("^Open$")  # Qt's own file dialog, titled by its mode
WARNING_TITLE = "Warning"

DICTD_DIGITS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"


def dictd_number(value):
    digits = ""
    while True:
        digits = DICTD_DIGITS[value % 64] + digits
        value //= 64
        if value == 0:
            return digits


def write_dictd(base, articles):
    """BASE.index and BASE.dict.dz: (headword, article text) in order."""
    index, data = "", b""
    for headword, text in articles:
        article = text.encode("utf-8")
        index += f"{headword}\t{dictd_number(len(data))}\t{dictd_number(len(article))}\n"
        data += article
    with open(base + ".index", "w", encoding="utf-8") as f:
        f.write(index)
    with open(base + ".dict.dz", "wb") as f:
        f.write(gzip.compress(data))
    return base + ".index"


def write_stardict(base, bookname, sametypesequence, entries):
    """BASE.ifo, BASE.idx and BASE.dict: (headword, article data) in order."""
    idx, data = b"", b""
    for word, article in entries:
        article = article.encode("utf-8")
        idx += word.encode("utf-8") + b"\0" + struct.pack(">II", len(data), len(article))
        data += article
    with open(base + ".idx", "wb") as f:
        f.write(idx)
    with open(base + ".dict", "wb") as f:
        f.write(data)
    with open(base + ".ifo", "w", encoding="utf-8") as f:
        f.write("StarDict's dict ifo file\nversion=2.4.2\n"
                f"bookname={bookname}\nwordcount={len(entries)}\nidxfilesize={len(idx)}\n"
                f"sametypesequence={sametypesequence}\n")
    return base + ".ifo"


class ImportOfOtherFormatsTest(E2ETestCase):

    def import_file(self, program, path, outcome_title, answers=()):
        """Opens the options dialog, imports `path` through the file dialog, answers each box
        of `answers` ((title, key) pairs, in order), dismisses the box titled `outcome_title`
        (none when it is None) and cancels the dialog (the import stays done)."""
        program.click(MAIN_WINDOW, 224, 8)  # the speed button "O"
        options = program.wait_window(OPTIONS_TITLE)
        program.activate(options)
        program.click(options, 44, 188)  # Button3, "Import"
        dialog = program.wait_window(FILE_DIALOG)
        program.activate(dialog)
        program.type(path)  # into the file name, which has the focus
        program.keys("Return")
        program.wait_no_window(FILE_DIALOG)
        for title, key in answers:
            box = program.wait_box(title)
            program.activate(box)
            program.keys(key)
            program.wait_no_window(title)
        if outcome_title is not None:
            program.dismiss(outcome_title)
        options = program.wait_window(OPTIONS_TITLE)
        program.activate(options)
        program.click(options, 285, 188)  # Button2, "&Cancel"
        program.wait_no_window(OPTIONS_TITLE)

    def run_import(self, make_file, outcome_title=WARNING_TITLE, answers=()):
        """Imports the file `make_file()` returns into DICTIONARY; the pairs saved at the close."""
        self.fresh_folder()
        self.make_dictionaries(DICTIONARY)
        self.write_settings(*SETTINGS)
        path = make_file()
        program = self.start()
        program.wait_ready()
        self.import_file(program, path, outcome_title, answers)
        program.close()
        program.wait_clean_exit()
        return self.tool.pairs(self.path("Zolvik.dat"))

    def test_each_format_is_read_into_pairs_and_merged(self):
        before = [("DOG", "PAS"), ("HOUSE", "KU]A")]

        def tab_separated():
            with open(self.path("words.tsv"), "w", encoding="utf-8") as f:
                f.write("house\tkuća\ngo\tići\nman\tčovek\n")
            return self.path("words.tsv")

        def dictd():
            return write_dictd(self.path("freedict-eng-srp"), [
                ("good", "good /gʊd/\nдобар, ваљан\n"),
                ("dog", "dog /dɒɡ/\nпас\n"),
            ])

        def stardict():
            return write_stardict(self.path("sr-en"), "Serbian-English", "h", [
                ("čovek", "<b>man</b>; human being"),
                ("kuća", "house"),
            ])

        cases = (
            ("tab-separated text", tab_separated, [("GO", "I]I"), ("MAN", "^OVEK")]),
            ("dictd", dictd, [("GOOD", "DOBAR"), ("GOOD", "VALJAN")]),
            ("StarDict", stardict, [("HUMAN BEING", "^OVEK"), ("MAN", "^OVEK")]),
        )
        for name, make_file, added in cases:
            with self.subTest(format=name):
                self.assertCountEqual(self.run_import(make_file), before + added)

    def test_a_bad_file_is_an_error_and_merges_nothing(self):
        def two_tabs():
            with open(self.path("words.txt"), "w", encoding="utf-8") as f:
                f.write("go\tići\nman\tčovek\tmuškarac\n")
            return self.path("words.txt")

        pairs = self.run_import(two_tabs, outcome_title=APPLICATION_TITLE)
        self.assertCountEqual(pairs, [("DOG", "PAS"), ("HOUSE", "KU]A")])

    def test_a_file_of_other_languages_is_merged_only_when_the_user_says_so(self):
        def czech():
            with open(self.path("czech-english.tsv"), "w", encoding="utf-8") as f:
                f.write("dům\thouse\nřeka\triver\npes\tdog\n")
            return self.path("czech-english.tsv")

        before = [("DOG", "PAS"), ("HOUSE", "KU]A")]
        # Cancel in the question: nothing merged and no outcome box.
        declined = self.run_import(czech, outcome_title=None,
                                   answers=[(APPLICATION_TITLE, "Escape")])
        self.assertCountEqual(declined, before)
        merged = self.run_import(czech, answers=[(APPLICATION_TITLE, "Return")])
        self.assertCountEqual(merged, before + [("D\\xF9M", "HOUSE"), ("\\xF8EKA", "RIVER"),
                                                ("PES", "DOG")])


if __name__ == "__main__":
    unittest.main()
