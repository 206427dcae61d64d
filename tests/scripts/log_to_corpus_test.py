"""scripts/log-to-corpus.py: a log's polls become the decoder fuzz target's
pieces, each headed by its length and the gap nearest the log's."""
import importlib.util
import sys
import unittest

spec = importlib.util.spec_from_file_location("log_to_corpus", sys.argv.pop(1))
log_to_corpus = importlib.util.module_from_spec(spec)
spec.loader.exec_module(log_to_corpus)


class LogToCorpusTest(unittest.TestCase):
    def test_polls_become_headed_pieces(self):
        log = [
            "0.000004126 start TERM=xterm clock=5.000000000",
            "0.020000000 in 1b5b41",
            "0.030000000 in",                   # a poll that read nothing
            "0.031000000 key vk=38 down",       # events are not input
            "0.070000000 in 0d",                # 40 ms after the last bytes
            "2.100000000 in " + "61" * 70,      # long after; cut at 63
        ]
        pieces = list(log_to_corpus.pieces(log))
        self.assertEqual(pieces, [
            bytes([3]) + b"\x1b[A",
            bytes([1 << 6 | 1]) + b"\r",
            bytes([3 << 6 | 63]) + b"a" * 63,
            bytes([7]) + b"a" * 7,
        ])


if __name__ == "__main__":
    unittest.main()
