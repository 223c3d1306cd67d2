"""The setup's first page read on a display in Japanese, on the Japanese code page, 932: the Modern
UI's own buttons and the project's welcome words, in Japanese."""

import unittest

from installers import PRODUCT
from setup_pages import SetupPagesTest
from wine_session import VERSION

SESSIONS = ("desktop-932",)

JAPANESE = {"LC_MESSAGES": "ja_JP.UTF-8"}


class SetupInJapaneseTest(SetupPagesTest):
    def test_the_welcome_page_in_japanese(self):
        self.assertWelcomePageSays(
            JAPANESE, "cp932", f"{PRODUCT} セットアップ",
            f"{PRODUCT} {VERSION} をインストールします。これは、アイコンにドロップした BASIC "
            "プログラムを Tolvane インタープリターの Tolvane.exe で実行するプログラムです。\r\n\r\n"
            f"インタープリターは {PRODUCT} に含まれていません。前でも後でもかまいませんので、"
            "インタープリターもインストールしてください。\r\n\r\n「次へ」をクリックし続行します。",
            ["次へ(&N) > 1", "キャンセル 2"])


if __name__ == "__main__":
    unittest.main()
