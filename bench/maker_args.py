"""The command line of the tree makers: DIR [COUNT]. A first argument that looks like an option
(--help, say) prints the maker's usage instead of making a folder of that name."""
import sys


def folder_and_count(usage, default_count):
    args = sys.argv[1:]
    if not 1 <= len(args) <= 2 or args[0].startswith("-"):
        sys.exit(usage.strip())
    return args[0], int(args[1]) if len(args) > 1 else default_count
