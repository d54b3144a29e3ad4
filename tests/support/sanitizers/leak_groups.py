#!/usr/bin/env python3
"""Sorts the leak reports of a sanitized run by who allocated the leaked
blocks, for scripts/sanitize-tests.

    leak_groups.py [--max-frames N] REPORTS_FOLDER KNOWN_GROUPS_FILE

Every report of REPORTS_FOLDER that holds leaks only is read leak by leak,
and each leak gets an owner and an allocation site from its stack, read
from the allocation outwards:
- the allocator itself is passed over: the memory functions of the C
  library and of C++, and the few Qt functions that only grow a container
  or a string for whoever called them;
- so are the Qt functions that make a block for their caller, which owns
  it: a QObject's private part (QObject::QObject), a connection
  (QObject::connect and its helpers), a guard of QPointer or QWeakPointer
  (ExternalRefCountData::getAndRef), an image's data (QImageData::create);
  the site is then whoever called them, "through" the first of them;
- frames without a module (a library unloaded before the report, such as
  a GL driver, or code compiled at run time) are named by the first named
  frame after them;
- the first frame left decides. Code of ours: the leak is ours, its report
  stays where it is, to be mended. Qt's or the system's: that function
  (or, in a library without symbols, the library and the offset of its
  call) is the site, and the leak belongs to the group of that site.
A leak is judged on a whole stack only: one that reaches the root of its
thread (_start, or the system's thread start), one that fills the frames
the sanitizer keeps (it prints two fewer than MAX_FRAMES, the run's
malloc_context_size: its own two innermost are left out), or one that
ends at code that QML compiled at run time: the sanitizer prints such a
frame as "(<unknown module>)" (or, when that memory lies next to a
library, as a nameless frame of that library, last after the JavaScript
engine's own calls), and no unwinder passes it, since that code has no
unwind tables; everything between it and the allocation is shown.
The fast unwinding, which stops at the first frame without a frame pointer
(Qt's and the system's), cuts a stack just where it would show who called
Qt: a cut stack past a frame of Qt shows nobody, and its report stays too.

A report whose leaks are all in groups is moved to third-party/. Every
site is printed with its count, its bytes and its owner: "ours", the owner
that KNOWN_GROUPS_FILE gives it, "cut" for a stack that shows nobody, or
"NEW" for a site of Qt or the system that KNOWN_GROUPS_FILE does not
describe. A new site is printed with the stack of its first leak, and the
script exits with status 1, so that someone looks at it and either mends
it or describes it there (its owner, why, and the frames that show it).
Exit status 0 otherwise: the reports that stay are judged by the caller.
"""
import argparse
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
# A frame of code compiled at run time (QML's JavaScript): no module, no symbol.
RUN_TIME_CODE = re.compile(r"^\s+#(\d+) 0x[0-9a-f]+\s+\(<unknown module>\)$")
COMPILED_AT_RUN_TIME = "<unknown module>"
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
    r"QTypedArrayData<.*>::allocate|QList<.*>::(detach_helper\w*|append|node_copy|QList))$"
)
# What Qt makes for its caller, who owns it: the leak is the caller's.
FOR_THE_CALLER = re.compile(
    r"^(QObject::QObject|QObjectPrivate::(addConnection|connectImpl)|QObject::(connect|connectImpl)|"
    r"QMetaObject(Private)?::connect|QtSharedPointer::ExternalRefCountData::getAndRef|QImageData::create)$"
)
# Where a thread's stack begins: a stack that ends there is whole.
ROOT = re.compile(r"^(_start|start_thread|_{0,2}clone3?)$")
# Code of ours is compiled from the tree's own folders (the tests' frame
# and moc's output for them included: what they make is the test's).
OURS = re.compile(r"(^|/)(libraries|applications|plugins|platform|tests|benchmarks|build[^/]*)/[^:]*\.(cpp|h|hpp|cc)$")


def frames_of(lines):
    """The frames of one leak: (function, file, module) from the allocation outwards."""
    frames = []
    for line in lines:
        if RUN_TIME_CODE.match(line):
            frames.append(("", "", COMPILED_AT_RUN_TIME))
            continue
        match = FRAME.match(BUILD_ID.sub("", line))
        if not match:
            break
        function = (match.group(2) or "").strip()
        place = match.group(3) or ""
        module_match = MODULE.match(place)
        module = module_match.group(1) if module_match else ""
        source = "" if module_match else place
        frames.append((function, source, module))
    # QML's run-time code is sometimes printed as a frame of whatever library
    # is mapped next to the memory it was compiled into: a frame without a
    # symbol that the JavaScript engine's own calls lead to, last because the
    # unwinder cannot pass code without unwind tables, is that code.
    if len(frames) >= 2 and not frames[-1][0] and frames[-2][0].startswith("QV4::") \
            and "libQt5Qml.so" in frames[-2][2]:
        frames[-1] = ("", "", COMPILED_AT_RUN_TIME)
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


def is_ours(source, module=""):
    """A frame of the tree's code: by its source file or, without line tables, by a binary outside the system's folders."""
    if source:
        return not source.startswith("/usr/") and OURS.search(source) is not None
    library = module.rsplit("+", 1)[0]
    return bool(library) and library != COMPILED_AT_RUN_TIME and not library.startswith(("/usr/", "/lib/", "/lib64/"))


def third_party_name(name, source, module):
    """How a frame of Qt or the system is named in a site."""
    if not module:
        return f"{name or '?'} [{source or '?'}]"
    library, offset = module.rsplit("+", 1)
    library = re.sub(r"[.]so[.0-9]*$", ".so", os.path.basename(library))
    # A function without a symbol is known by where it called the
    # allocator: the same in every run of the same library.
    return f"{name} [{library}]" if name else f"? [{library}+{offset}]"


def is_whole(frames, max_frames):
    return bool(frames) and (len(frames) >= max_frames - 2 or frames[-1][2] == COMPILED_AT_RUN_TIME
                             or ROOT.match(bare_name(frames[-1][0])) is not None)


def site_of(frames, max_frames):
    """(owner, site): owner "ours", "third-party" or "cut"; site the frame that made the block."""
    through = None
    for index, (function, source, module) in enumerate(frames):
        name = bare_name(function)
        if ALLOCATOR.match(name):
            continue
        # A Qt or system header inlined into whoever called it.
        if source.startswith("/usr/include/"):
            continue
        if is_ours(source, module):
            return "ours", f"{name} ({source or module})" + (f", through {through}" if through else "")
        # Frames without a module: a library unloaded before the report was
        # written (a GL driver that libGL loaded and closed), or code
        # compiled at run time. The first frame of a library or of ours
        # after them tells whose call it was; with none, nobody is shown.
        if module == COMPILED_AT_RUN_TIME:
            # The C library's own frames between them (pthread_once) name nobody.
            after = next((frame for frame in frames[index:]
                          if (frame[2] and frame[2] != COMPILED_AT_RUN_TIME) or is_ours(frame[1])), None)
            if after is None:
                break
            if is_ours(after[1], after[2]):
                return "ours", f"{bare_name(after[0])} ({after[1] or after[2]}), through an unloaded library"
            site = "? [unloaded library], called from " + third_party_name(bare_name(after[0]), after[1], after[2])
            if not is_whole(frames, max_frames):
                return "cut", f"{site} (cut stack)"
            return "third-party", site
        if FOR_THE_CALLER.match(name):
            through = through or name
            continue
        # An unnamed frame of Qt Core between two of those functions is one
        # of their own helpers (QMetaObjectPrivate::connect, inlined parts).
        if through and not name and module and "libQt5Core.so" in module:
            continue
        site = third_party_name(name, source, module) + (f", through {through}" if through else "")
        if not is_whole(frames, max_frames):
            return "cut", f"{site} (cut stack)"
        return "third-party", site
    # A stack that ends inside the allocator or inside what Qt made for its
    # caller (the fast unwinding lost the rest) shows nobody either.
    return "cut", f"{through} (cut stack)" if through else "? [no frame past the allocator]"


def leaks_of(text):
    """Each leak of a report: (kind, bytes, objects, frames); LeakSanitizer prints the blocks of one stack together."""
    lines = text.splitlines()
    for index, line in enumerate(lines):
        match = LEAK.match(line)
        if match:
            yield match.group(1), int(match.group(2)), int(match.group(3)), frames_of(lines[index + 1:])


def known_groups(path):
    """The sites that KNOWN_GROUPS_FILE describes (its "site:" lines), with their "owner:".

    An entry may name several sites, one "site:" line each, when their
    blocks are parts of one thing that is left for one reason.
    """
    sites = {}
    entry = []
    if os.path.exists(path):
        with open(path, encoding="utf-8") as known:
            previous = ""
            for line in known:
                if line.startswith("site: "):
                    if not previous.startswith("site: "):
                        entry = []
                    entry.append(line[len("site: "):].strip())
                    sites[entry[-1]] = "?"
                elif line.startswith("owner: "):
                    for site in entry:
                        sites[site] = line[len("owner: "):].strip()
                previous = line
    return sites


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--max-frames", type=int, default=100,
                        help="the frames the sanitizer keeps of a stack (malloc_context_size)")
    parser.add_argument("reports")
    parser.add_argument("known")
    arguments = parser.parse_args()
    reports, known_path = arguments.reports, arguments.known
    known = known_groups(known_path)
    third_party = os.path.join(reports, "third-party")
    os.makedirs(third_party, exist_ok=True)

    counts = collections.Counter()
    blocks = collections.Counter()
    objects = collections.Counter()
    owners = {}
    examples = {}
    moved = 0
    for path in sorted(glob.glob(os.path.join(reports, "report.*"))):
        text = open(path, errors="replace").read()
        if "ERROR: LeakSanitizer" not in text or "ERROR: AddressSanitizer" in text or "runtime error" in text:
            continue
        stays = False
        for kind, size, number, frames in leaks_of(text):
            owner, site = site_of(frames, arguments.max_frames)
            if owner != "third-party":
                stays = True
            elif site not in known:
                owner = "NEW"
            counts[site] += 1
            objects[site] += number
            blocks[site] += size
            owners[site] = owner if owner != "third-party" else known[site]
            examples.setdefault(site, (os.path.basename(path), kind, frames))
        if not stays:
            shutil.move(path, os.path.join(third_party, os.path.basename(path)))
            moved += 1

    if not counts:
        return 0
    print(f"\nLeaks by allocation site ({moved} report(s) of Qt's or the system's leaks only, "
          f"in {third_party}/; a site of ours or a cut stack keeps its report):")
    print(f"  {'leaks':>6} {'blocks':>7} {'bytes':>10}  {'owner':<36} site")
    for site, count in counts.most_common():
        print(f"  {count:6d} {objects[site]:7d} {blocks[site]:10d}  {owners[site][:36]:<36} {site}")
    new = [site for site in counts if owners[site] == "NEW"]
    if not new:
        return 0
    print(f"\n{len(new)} allocation site(s) of Qt or the system not described in {known_path}:")
    for site in new:
        report, kind, frames = examples[site]
        print(f"\nsite: {site}\n  first seen in {report} ({kind.lower()} leak):")
        for number, (function, source, module) in enumerate(frames[:24]):
            print(f"    #{number} {function} {source or module}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
