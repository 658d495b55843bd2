#!/usr/bin/env python3
"""Standard output: 16-bit characters leave in the multibyte encoding (UTF-8), with a line
feed still preceded by a carriage return; a broken surrogate pair becomes '?'."""
import ptyrun


def test_wide_characters_are_encoded(args):
    status, out = ptyrun.run_without_terminal([args.probe, "wide"])
    assert status == 0, status
    expected = ("c\u00e9|\u20ac\r\n|\U0001F600|?x?\r\n").encode("utf-8")
    assert out == expected, out


def test_wide_characters_on_a_terminal(args):
    proc = ptyrun.PtyProcess([args.probe, "wide"])
    try:
        assert proc.wait() == ("exit", 0), proc.status
        assert proc.output == ("c\u00e9|\u20ac\r\n|\U0001F600|?x?\r\n").encode("utf-8"), \
            proc.output
    finally:
        proc.close()


if __name__ == "__main__":
    ptyrun.main([test_wide_characters_are_encoded, test_wide_characters_on_a_terminal])
