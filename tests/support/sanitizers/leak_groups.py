#!/usr/bin/env python3
"""Sorts the leak reports of a sanitized run by who allocated the leaked
blocks, for scripts/sanitize-tests.

    leak_groups.py REPORTS_FOLDER KNOWN_GROUPS_FILE

Every report of REPORTS_FOLDER that holds leaks only is read leak by leak.
A leak's allocation site is the first frame of its stack, counted from the
allocation outwards, that is not the allocator itself: the memory
functions of the C library and of C++, and the few Qt functions that only
grow a container or a string for whoever called them. When that frame is
code of ours, the leak is ours: the report stays where it is, to be mended;
so does a leak whose stack ends before any such frame, which shows nobody.
Otherwise the site is Qt's or the system's function that made the block,
and the leak belongs to the group of that function.

A report whose leaks are all in groups is moved to third-party/. The
groups are printed with their counts. A group that KNOWN_GROUPS_FILE
does not describe is new: it is printed with the stack of its first leak,
and the script exits with status 1, so that someone looks at it and
either mends it or describes it there (its owner, why, and the frames
that show it). Exit status 0 otherwise.
"""
import collections
import glob
import os
import re
import shutil
import sys

# A frame as LeakSanitizer prints it:
#   "    #3 0x7f12 in QString::reallocData(unsigned int, bool) (/lib/x86_64-linux-gnu/libQt5Core.so.5+0x12)"
#   "    #4 0x55aa in DFoo::bar() ../libraries/foo/source/foo.cpp:12:3"
#   "    #1 0x7f47  (/usr/lib/x86_64-linux-gnu/qt5/plugins/platforms/libqoffscreen.so+0x13130)"
FRAME = re.compile(r"^\s+#(\d+) 0x[0-9a-f]+(?: in (.*?))?(?:\s+(\S+?)(?::(\d+))?(?::\d+)?)?$")
MODULE = re.compile(r"^\((.+?\+0x[0-9a-f]+)\)$")
BUILD_ID = re.compile(r" \(BuildId: [0-9a-f]+\)$")
LEAK = re.compile(r"^(Direct|Indirect) leak of (\d+) byte\(s\) in (\d+) object\(s\) allocated from:")

# The allocator: what only hands memory to its caller.
ALLOCATOR = re.compile(
    r"^(__interceptor_\w+|malloc|calloc|realloc|reallocarray|free|memalign|posix_memalign|aligned_alloc|valloc|"
    r"pvalloc|strdup|strndup|__strdup|__strndup|operator new(\[\])?|__libc_\w+|"
    r"g_malloc\w*|g_realloc\w*|g_try_malloc\w*|g_slice_alloc\w*|g_strdup\w*|g_memdup\w*|"
    r"qMalloc|qRealloc|qMallocAligned|qReallocAligned|"
    r"QArrayData::(allocate|reallocateUnaligned)|QListData::(detach|detach_grow|realloc|realloc_grow|append|prepend|insert)\w*|"
    r"QHashData::(allocateNode|detach_helper|rehash)|QMapDataBase::(createNode|createData)|"
    r"QString::(reallocData|resize|QString|fromUtf8_helper|fromLatin1_helper|fromAscii_helper|fromUcs4|fromUtf16)|"
    r"QByteArray::(reallocData|resize|QByteArray)|QVector<.*>::(reallocData|realloc|detach|append)|"
    r"QTypedArrayData<.*>::allocate|QList<.*>::(detach_helper\w*|append|node_copy|QList))\b"
)
# Code of ours is compiled from the tree's own folders (the tests' frame
# and moc's output for them included: what they make is the test's).
OURS = re.compile(r"(^|/)(libraries|applications|plugins|platform|tests|benchmarks|build[^/]*)/[^:]*\.(cpp|h|hpp|cc)$")


def frames_of(lines):
    """The frames of one leak: (function, file, module) from the allocation outwards."""
    frames = []
    for line in lines:
        match = FRAME.match(BUILD_ID.sub("", line))
        if not match:
            break
        function = (match.group(2) or "").strip()
        place = match.group(3) or ""
        module_match = MODULE.match(place)
        module = module_match.group(1) if module_match else ""
        source = "" if module_match else place
        frames.append((function, source, module))
    return frames


def bare_name(function):
    """The function's qualified name without its argument list and qualifiers."""
    depth = 0
    for index, char in enumerate(function):
        if char == "<":
            depth += 1
        elif char == ">":
            depth -= 1
        elif char == "(" and depth == 0 and index > 0 and not function.startswith("operator"):
            return function[:index]
    if function.startswith("operator new"):
        return "operator new[]" if "[]" in function else "operator new"
    return function


def is_ours(source):
    return bool(source) and not source.startswith("/usr/") and OURS.search(source) is not None


def site_of(frames):
    """(owner, site): owner "ours" or "third-party"; site the frame that made the block."""
    for function, source, module in frames:
        name = bare_name(function)
        if ALLOCATOR.match(name):
            continue
        # A Qt or system header inlined into whoever called it.
        if source.startswith("/usr/include/"):
            continue
        if is_ours(source):
            return "ours", f"{name} ({source})"
        if not module:
            return "third-party", f"{name or '?'} [{source or '?'}]"
        library, offset = module.rsplit("+", 1)
        library = re.sub(r"[.]so[.0-9]*$", ".so", os.path.basename(library))
        # A function without a symbol is known by where it called the
        # allocator: the same in every run of the same library.
        return "third-party", f"{name} [{library}]" if name else f"? [{library}+{offset}]"
    # A stack that ends inside the allocator (the fast unwinding lost it)
    # shows nobody: it cannot be told to be Qt's, so the report stays.
    return "ours", "? [no frame past the allocator]"


def leaks_of(text):
    """Each leak of a report: (kind, bytes, frames)."""
    lines = text.splitlines()
    for index, line in enumerate(lines):
        match = LEAK.match(line)
        if match:
            yield match.group(1), int(match.group(2)), frames_of(lines[index + 1:])


def known_groups(path):
    """The sites that KNOWN_GROUPS_FILE describes (its "site:" lines)."""
    sites = set()
    if os.path.exists(path):
        with open(path, encoding="utf-8") as known:
            for line in known:
                if line.startswith("site: "):
                    sites.add(line[len("site: "):].strip())
    return sites


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    reports, known_path = sys.argv[1], sys.argv[2]
    known = known_groups(known_path)
    third_party = os.path.join(reports, "third-party")
    os.makedirs(third_party, exist_ok=True)

    counts = collections.Counter()
    blocks = collections.Counter()
    examples = {}
    moved = 0
    for path in sorted(glob.glob(os.path.join(reports, "report.*"))):
        text = open(path, errors="replace").read()
        if "ERROR: LeakSanitizer" not in text or "ERROR: AddressSanitizer" in text or "runtime error" in text:
            continue
        sites = []
        ours = False
        for kind, size, frames in leaks_of(text):
            owner, site = site_of(frames)
            if owner == "ours":
                ours = True
            else:
                sites.append((site, size, frames, kind))
        if ours:
            continue
        for site, size, frames, kind in sites:
            counts[site] += 1
            blocks[site] += size
            examples.setdefault(site, (os.path.basename(path), kind, frames))
        shutil.move(path, os.path.join(third_party, os.path.basename(path)))
        moved += 1

    if not counts:
        return 0
    print(f"\n{moved} leak report(s) whose every leak was allocated by Qt or the system, "
          f"in {third_party}/, by allocation site:")
    new = [site for site in counts if site not in known]
    for site, count in counts.most_common():
        mark = "NEW " if site in new else "    "
        print(f"  {mark}{count:5d} leak(s), {blocks[site]:9d} bytes  {site}")
    if not new:
        return 0
    print(f"\n{len(new)} allocation site(s) not described in {known_path}:")
    for site in new:
        report, kind, frames = examples[site]
        print(f"\nsite: {site}\n  first seen in {report} ({kind.lower()} leak):")
        for number, (function, source, module) in enumerate(frames[:16]):
            print(f"    #{number} {function} {source or module}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
