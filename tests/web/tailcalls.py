#!/usr/bin/env python3
"""Finds tail calls that hand the callee a pointer into the caller's own, already released, stack frame.

The web build's compiler (emscripten 3.1.6, -mtail-call) passes a struct argument taken by value as
a pointer to a copy in the caller's frame. When that call is a tail call, the caller gives its frame
back first: the callee reads the copy from stack memory its own frame then overwrites. Correct code
never passes such a pointer to a tail call, so every one found is that fault; the callee's by-value
struct parameter is what to change (to const&).

Each object is read with binaryen's wasm-dis, whose folded text shows every call with its
arguments. A pointer into the frame is the stack pointer's value or a local that held it, moved by
constants; a value loaded from the frame is not one.

  tailcalls.py OBJECT_OR_DIR...   lists every such call; exit 1 if there is one, 2 if it cannot look
  tailcalls.py --self-test        compiles a known case and its mend, and checks that only the first
                                  is found
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

TOKEN = re.compile(r'\(|\)|"(?:[^"\\]|\\.)*"|[^\s()"]+')


def parse(text):
    """The folded text as nested lists of tokens."""
    stack = [[]]
    for m in TOKEN.finditer(text):
        t = m.group(0)
        if t == "(":
            stack.append([])
        elif t == ")":
            node = stack.pop()
            stack[-1].append(node)
        else:
            stack[-1].append(t)
    return stack[0]


def walk(node):
    yield node
    for child in node[1:] if isinstance(node, list) else ():
        if isinstance(child, list):
            yield from walk(child)


ADDRESS_OPS = {"i32.add", "i32.sub", "i32.and"}


class Function:
    def __init__(self, node, stack_pointer):
        self.node = node
        self.sp = stack_pointer
        self.frame_locals = set()
        # Flow-insensitive on purpose: a local that ever held a frame address counts as one
        # everywhere. The compiler reuses locals, so this can only find too much, never too little.
        changed = True
        while changed:
            changed = False
            for n in walk(node):
                if isinstance(n, list) and n and n[0] in ("local.set", "local.tee") and len(n) >= 3:
                    if n[1] not in self.frame_locals and self.address(n[2]):
                        self.frame_locals.add(n[1])
                        changed = True

    def address(self, e):
        """Whether `e` computes an address inside the function's stack frame."""
        if not isinstance(e, list) or not e:
            return False
        op = e[0]
        if op == "global.get":
            return len(e) > 1 and e[1] == self.sp
        if op == "local.get":
            return len(e) > 1 and e[1] in self.frame_locals
        if op == "local.tee":
            return len(e) > 2 and (e[1] in self.frame_locals or self.address(e[2]))
        if op in ADDRESS_OPS:
            return any(self.address(a) for a in e[1:] if isinstance(a, list))
        return False

    def bad_tail_calls(self):
        for n in walk(self.node):
            if isinstance(n, list) and n and n[0] in ("return_call", "return_call_indirect"):
                callee = n[1] if n[0] == "return_call" and len(n) > 1 else "(indirect)"
                if any(self.address(a) for a in n[2:] if isinstance(a, list)):
                    yield callee


def defined_names(path):
    """Names of the object's own functions in the order wasm-dis numbers them ($0, $1, ...)."""
    tool = shutil.which("llvm-objdump") or shutil.which("llvm-objdump", path="/usr/lib/llvm-14/bin")
    if not tool:
        return []
    out = subprocess.run([tool, "-d", path], capture_output=True, text=True)
    if out.returncode != 0:
        return []
    # The disassembly also labels the section itself ("<CODE>:"), at its first byte.
    return [n for n in re.findall(r"^[0-9a-f]+ <(.+)>:$", out.stdout, re.M) if n != "CODE"]


def demangle(names):
    if not names or not shutil.which("c++filt"):
        return names
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True)
    lines = out.stdout.splitlines()
    return lines if len(lines) == len(names) else names


def scan_object(path):
    """(caller, callee) of every bad tail call in one object."""
    out = subprocess.run(["wasm-dis", path], capture_output=True, text=True)
    if out.returncode != 0:
        raise RuntimeError(f"wasm-dis cannot read {path}: {out.stderr.strip()[:200]}")
    module = parse(out.stdout)
    module = module[0] if module and isinstance(module[0], list) else []
    imports, sp = {}, None
    for n in module:
        if isinstance(n, list) and n and n[0] == "import" and len(n) >= 4 and isinstance(n[3], list):
            kind = n[3]
            name = n[2].strip('"')
            if kind[0] == "global" and name == "__stack_pointer":
                sp = kind[1]
            elif kind[0] == "func":
                imports[kind[1]] = name
    if sp is None:
        return []
    own = defined_names(path)
    found = []
    index = 0
    for n in module:
        if isinstance(n, list) and n and n[0] == "func":
            f = Function(n, sp)
            if f.frame_locals:
                for callee in f.bad_tail_calls():
                    caller = own[index] if index < len(own) else n[1]
                    if callee.startswith("$") and callee[1:].isdigit() and int(callee[1:]) < len(own):
                        callee = own[int(callee[1:])]
                    found.append((caller, imports.get(callee, callee)))
            index += 1
    return found


def objects(paths):
    for p in paths:
        if os.path.isdir(p):
            for root, _, files in os.walk(p):
                for f in sorted(files):
                    if f.endswith(".o"):
                        yield os.path.join(root, f)
        else:
            yield p


def scan(paths):
    paths = list(objects(paths))
    # Reading an object is mostly parsing its text in Python: a pool of processes takes the scan from
    # most of a minute to seconds.
    with concurrent.futures.ProcessPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        results = list(pool.map(scan_object, paths))
    bad = [(path, caller, callee) for path, found in zip(paths, results) for caller, callee in found]
    return bad, len(paths)


FIXTURE = """
struct V { float x, y, z; };
float Take(V v, const float* s);
float TakeRef(const V& v, const float* s);
float Pass(const V& v, const float* s) { return Take(v, s); }
float PassRef(const V& v, const float* s) { return TakeRef(v, s); }
"""


def self_test():
    with tempfile.TemporaryDirectory() as d:
        src, obj = os.path.join(d, "fixture.cpp"), os.path.join(d, "fixture.o")
        with open(src, "w") as f:
            f.write(FIXTURE)
        r = subprocess.run(["em++", "-Os", "-mtail-call", "-c", src, "-o", obj], capture_output=True, text=True)
        if r.returncode != 0:
            print(f"tail calls: cannot compile the self-test's case: {r.stderr.strip()[:300]}", file=sys.stderr)
            return 2
        found = [(demangle([a])[0], demangle([b])[0]) for a, b in scan_object(obj)]
        callers = sorted(a.split("(")[0] for a, _ in found)
        if callers != ["Pass"]:
            print(f"tail calls: the self-test expected only Pass, found {found}", file=sys.stderr)
            return 1
    print("tail calls: the self-test's by-value case was found and its const& mend was not")
    return 0


def main(argv):
    if argv == ["--self-test"]:
        return self_test()
    if not argv:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        bad, count = scan(argv)
    except (RuntimeError, OSError) as e:
        print(f"tail calls: {e}", file=sys.stderr)
        return 2
    if count == 0:
        print("tail calls: no objects to look at", file=sys.stderr)
        return 2
    names = demangle([n for _, a, b in bad for n in (a, b)])
    for i, (path, _, _) in enumerate(bad):
        print(f"tail calls: {names[2 * i]} hands {names[2 * i + 1]} a pointer into its released frame "
              f"({os.path.relpath(path)}); the callee's by-value struct parameter should be const&")
    if bad:
        return 1
    print(f"tail calls: none of the {count} objects hands a tail call a pointer into its released frame")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
