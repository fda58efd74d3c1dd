#!/usr/bin/env python3
"""Counts the test cases of JUnit reports, as ctest (--output-junit) and GoogleTest
(--gtest_output=xml) write them, and prints "PASSED FAILED SKIPPED".

A case failed when it holds a <failure> or <error>, or ctest marked it "fail"; it was skipped
when it holds a <skipped>, or ctest did not run it ("notrun"), or GoogleTest marked it
skipped. A report that is missing or cannot be read counts as one failure: the run that should
have written it did not get that far.
"""
import sys
import xml.etree.ElementTree as ElementTree


def count(path):
    try:
        root = ElementTree.parse(path).getroot()
    except (OSError, ElementTree.ParseError) as error:
        print(f"count-junit: {path}: {error}", file=sys.stderr)
        return 0, 1, 0
    passed = failed = skipped = 0
    for case in root.iter("testcase"):
        status = case.get("status", "")
        if case.find("failure") is not None or case.find("error") is not None or status == "fail":
            failed += 1
        elif (case.find("skipped") is not None or status == "notrun"
              or case.get("result") == "skipped"):
            skipped += 1
        else:
            passed += 1
    return passed, failed, skipped


def main():
    totals = [0, 0, 0]
    for path in sys.argv[1:]:
        for index, value in enumerate(count(path)):
            totals[index] += value
    print(*totals)


if __name__ == "__main__":
    main()
