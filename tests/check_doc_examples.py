#!/usr/bin/env python3
"""Runs the code examples of README.md and docs/*.md as a reader would.

    check_doc_examples.py SOURCE_DIR BUILD_DIR [DOC...]

Every fenced block with a language is taken from the page and run as it is
written, against the build in BUILD_DIR installed into a scratch prefix:

  sh, bash, shell  run by bash (errexit, pipefail) from the top of a scratch
                   copy of the source tree whose build/ is BUILD_DIR; a line
                   ending in "# prints TEXT" must print TEXT, which is how a
                   block shows that it did what the page says (an install
                   that exits 0 may have installed nothing)
  console          the same, for the lines after a "$ " prompt
  c, cpp, c++      compiled as a strict host would compile it (pkg-config,
                   -Wall -Wextra -Werror) and run; a block without main() is
                   its body, after the block's #include lines
  python           run by python3; ">>>" blocks as doctests, and a line
                   "expression  # literal" must give that value; logging's
                   "--- Logging error ---" (a record it could not write)
                   fails the block
  java             compiled by javac against the installed jar and run with
                   `java -cp <the jar>:. <class>`, nothing more; a block
                   without a class is the body of main(), after its import
                   lines, and a statement "expression;  // value" must give
                   that value (a string literal, or the text of a number or
                   of Arrays.toString)
  cmake            the body of a host's CMakeLists.txt that builds my_host
  xml              a settings file, which the installed ridconv must load

The page's first C and first C++ example are saved as my_host.c and
my_host.cpp in its copy of the tree before anything runs, so that its
commands build them; a Java example is saved as its class's file. The
installed tree is what a reader has after
`cmake --install build --prefix <prefix>` and the settings the docs give for
another prefix: PKG_CONFIG_PATH, CMAKE_PREFIX_PATH, PATH and PYTHONPATH.
Nothing sets LD_LIBRARY_PATH, as no page tells its reader to: the installed
programs, hosts and Python find the libraries by their run paths alone
(--library-path sets it, to tell a fault of the run paths from another).
Shell blocks run without PYTHONPATH, which would hide from a venv's recipe
that the venv lacks the package; no page's shell block needs it.

Every block runs in scratch space of its own page: the copy of the tree,
and HOME and TMPDIR, which are folders of the page's scratch too. A block
that names a path under /tmp, which is the reader's own, fails: a page puts
what its commands make in the tree or under ~.

A block without a language is text (a layout, a version script, output) and
is not run. A block that cannot run here says so in a comment on the line
just before its fence, with the reason, which the reader does not see:

  <!-- doc-example: skip: builds for Windows; windows_zip_package does -->
  <!-- doc-example: skip lines 2-3: needs the i386 root of scripts/test-i386 -->
  <!-- doc-example: file other_host.cpp -->
  <!-- doc-example: file other_host.cpp; skip: ... -->

Any other language, and a skip without its reason, fails.
"""

from __future__ import annotations

import argparse
import ast
import dataclasses
import glob
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path
from typing import Dict, List, Optional, Set

SHELLS = {"sh", "bash", "shell", "console"}
C_LANGUAGES = {"c": "c", "cpp": "cpp", "c++": "cpp"}
RUNNABLE = SHELLS | set(C_LANGUAGES) | {"python", "cmake", "xml", "java"}
TEXT = {"", "text", "txt", "plain", "output"}
TIMEOUT_SECONDS = 600

# A path under /tmp, not part of a longer word or path.
SHARED_TEMP = re.compile(r"(?<![\w./~-])/(var/)?tmp\b")
LOGGING_ERROR = "--- Logging error ---"

FENCE = re.compile(r"^(?P<indent> {0,3})(?P<fence>```+|~~~+)\s*(?P<language>[\w+.-]*)")
MARKER = re.compile(r"^\s*<!--\s*doc-example:(?P<body>.*?)-->\s*$")


@dataclasses.dataclass
class Block:
    doc: str
    line: int  # of the opening fence
    language: str
    text: str
    skip_reason: Optional[str] = None
    skip_lines: Set[int] = dataclasses.field(default_factory=set)
    file_name: Optional[str] = None

    @property
    def where(self) -> str:
        return f"{self.doc}:{self.line} ({self.language})"


class ExampleFailure(Exception):
    pass


# What a Java example's "expression;  // value" lines are checked with.
JAVA_CHECK = """\
final class DocExampleCheck {
  static void is(Object value, String expected, String code) {
    String shown;
    if (value instanceof long[]) {
      shown = java.util.Arrays.toString((long[]) value);
    } else if (value instanceof Object[]) {
      shown = java.util.Arrays.toString((Object[]) value);
    } else {
      shown = String.valueOf(value);
    }
    if (!shown.equals(expected)) {
      throw new AssertionError(code + " gives " + shown + ", the docs say " + expected);
    }
  }
}
"""


def parse_marker(body: str, block: Block) -> None:
    """Reads "file NAME", "skip: REASON" and "skip lines 1,3-4: REASON"; a
    file may come first, then '; skip ...'. The reason is the rest of the
    comment."""
    directive = body.strip()
    named = re.match(r"file\s+(?P<name>[^\s;]+)\s*;?\s*", directive)
    if named:
        block.file_name = named.group("name")
        directive = directive[named.end():]
    if not directive:
        return
    skip = re.fullmatch(r"skip(?:\s+lines\s+(?P<lines>[\d,\s-]+?))?\s*:\s*(?P<reason>.*)", directive)
    if not skip:
        raise ExampleFailure(f"{block.where}: unknown doc-example directive '{directive}'")
    reason = skip.group("reason").strip()
    if not reason:
        raise ExampleFailure(f"{block.where}: a skip says why")
    if skip.group("lines"):
        for piece in skip.group("lines").replace(" ", "").split(","):
            first, _, last = piece.partition("-")
            block.skip_lines.update(range(int(first), int(last or first) + 1))
    else:
        block.skip_reason = reason


def blocks_of(doc: Path, name: str) -> List[Block]:
    blocks: List[Block] = []
    lines = doc.read_text(encoding="utf-8").splitlines()
    index = 0
    while index < len(lines):
        opening = FENCE.match(lines[index])
        if not opening:
            index += 1
            continue
        fence = opening.group("fence")
        body: List[str] = []
        end = index + 1
        while end < len(lines) and not lines[end].lstrip().startswith(fence):
            body.append(lines[end])
            end += 1
        block = Block(name, index + 1, opening.group("language").lower(), "\n".join(body) + "\n")
        previous = index - 1
        while previous >= 0 and not lines[previous].strip():
            previous -= 1
        marker = MARKER.match(lines[previous]) if previous >= 0 else None
        if marker:
            parse_marker(marker.group("body"), block)
        blocks.append(block)
        index = end + 1
    return blocks


def run(command: List[str], cwd: Path, env: Dict[str, str], what: str) -> str:
    try:
        done = subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=TIMEOUT_SECONDS, check=False)
    except subprocess.TimeoutExpired as error:
        raise ExampleFailure(f"{what}: no end after {TIMEOUT_SECONDS} s") from error
    output = done.stdout.decode("utf-8", "replace")
    if done.returncode != 0:
        raise ExampleFailure(f"{what} exited with {done.returncode}:\n{output}")
    return output


class Runner:
    def __init__(self, source: Path, build: Path, scratch: Path, library_path: bool) -> None:
        self.library_path = library_path
        self.source = source
        self.build = build
        self.scratch = scratch
        self.prefix = scratch / "prefix"
        self.base_tree = scratch / "tree"
        self.installed_env = self._install()
        self.env = self.installed_env
        self._copy_tree()

    def _install(self) -> Dict[str, str]:
        run(["cmake", "--install", str(self.build), "--prefix", str(self.prefix)], self.scratch,
            dict(os.environ), "cmake --install")

        def folders(pattern: str) -> List[str]:
            return sorted({os.path.dirname(p) for p in glob.glob(str(self.prefix / pattern), recursive=True)})

        env = dict(os.environ)
        env.pop("PRIDC_LIBRARY", None)
        env["LC_ALL"] = "C.UTF-8"
        env["PATH"] = f"{self.prefix / 'bin'}{os.pathsep}{env.get('PATH', '')}"
        env["PKG_CONFIG_PATH"] = os.pathsep.join(folders("**/pkgconfig/ProductResourceIDConvert.pc"))
        env["CMAKE_PREFIX_PATH"] = str(self.prefix)
        env["PYTHONPATH"] = os.pathsep.join(
            os.path.dirname(p) for p in folders("**/productresourceidconvert/__init__.py"))
        needed = ["PKG_CONFIG_PATH", "PYTHONPATH"]
        if self.library_path:
            env["LD_LIBRARY_PATH"] = os.pathsep.join(folders("**/libProductResourceIDConvertC.so*"))
            needed.append("LD_LIBRARY_PATH")
        else:
            env.pop("LD_LIBRARY_PATH", None)
        for variable in needed:
            if not env[variable]:
                raise ExampleFailure(f"the install under {self.prefix} gives no {variable}")
        return env

    def _copy_tree(self) -> None:
        """The files of the source tree, tracked or new, without its builds
        (outside a git checkout: all but the build* folders)."""
        listing = subprocess.run(
            ["git", "-C", str(self.source), "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
        if listing.returncode == 0:
            listed = listing.stdout.decode().split("\0")
        else:
            listed = [str(path.relative_to(self.source)) for path in self.source.rglob("*")
                      if not path.relative_to(self.source).parts[0].startswith(("build", ".git"))]
        for name in filter(None, listed):
            origin = self.source / name
            if not origin.is_file():
                continue  # deleted in the working tree
            target = self.base_tree / name
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(origin, target, follow_symlinks=False)

    def page_tree(self, doc: str) -> Path:
        """The page's copy of the tree; its HOME and TMPDIR beside it."""
        page = self.scratch / "pages" / doc.replace("/", "_")
        tree = page / "tree"
        shutil.copytree(self.base_tree, tree, symlinks=True)
        (tree / "build").unlink(missing_ok=True)
        (tree / "build").symlink_to(self.build)
        for folder in ("home", "tmp"):
            (page / folder).mkdir()
        self.env = dict(self.installed_env, HOME=str(page / "home"), TMPDIR=str(page / "tmp"))
        return tree

    # --- one block --------------------------------------------------------------

    def run_block(self, block: Block, tree: Path, files: Dict[int, str]) -> None:
        language = block.language
        for number, line in enumerate(block.text.splitlines(), 1):
            if number not in block.skip_lines and SHARED_TEMP.search(line):
                raise ExampleFailure(f"{block.where}: line {number} names a path under /tmp, "
                                     "the reader's own; use one in the tree or under ~")
        if language in SHELLS:
            self.run_shell(block, tree)
        elif language in C_LANGUAGES:
            self.run_c(block, tree, files[block.line])
        elif language == "python":
            self.run_python(block, tree)
        elif language == "cmake":
            self.run_cmake(block, tree)
        elif language == "xml":
            self.run_xml(block, tree)
        elif language == "java":
            self.run_java(block, tree)

    def kept_lines(self, block: Block) -> List[str]:
        return [line for number, line in enumerate(block.text.splitlines(), 1)
                if number not in block.skip_lines]

    def run_shell(self, block: Block, tree: Path) -> None:
        lines = self.kept_lines(block)
        if block.language == "console":
            lines = [line[2:] for line in lines if line.startswith("$ ")]
        script = ["set -euo pipefail"]
        for line in lines:
            prints = re.fullmatch(r"(?P<command>[^#]*?)\s+#\s*prints\s+(?P<text>.*)", line)
            if prints and not line.endswith("\\"):
                command, text = prints.group("command"), prints.group("text").strip()
                script.append(f"doc_output=$({command})")
                script.append(f"[[ $doc_output == {shlex.quote(text)} ]] || {{ printf "
                              f"'%s prints [%s], the docs say [%s]\\n' {shlex.quote(command)} "
                              f"\"$doc_output\" {shlex.quote(text)} >&2; exit 1; }}")
            else:
                script.append(line)
        environment = dict(self.env)
        environment.pop("PYTHONPATH", None)
        run(["bash", "-c", "\n".join(script) + "\n"], tree, environment, block.where)

    @staticmethod
    def as_program(text: str) -> str:
        """A block with main() as it is; any other as the body of main(),
        after its #include lines."""
        if re.search(r"\bmain\s*\(", text):
            return text
        lines = text.splitlines()
        includes = [line for line in lines if line.startswith("#include")]
        body = [line for line in lines if not line.startswith("#include")]
        return "\n".join(includes + ["", "int main(void) {"] + ["  " + line for line in body]
                         + ["  return 0;", "}", ""])

    def run_c(self, block: Block, tree: Path, name: str) -> None:
        if C_LANGUAGES[block.language] == "c":
            compiler, standard, package = "cc", "-std=c99", "ProductResourceIDConvertC"
        else:
            compiler, standard, package = "c++", "-std=c++17", "ProductResourceIDConvert"
        flags = run(["pkg-config", "--cflags", "--libs", package], tree, self.env, "pkg-config").split()
        program = tree / Path(name).stem
        run([compiler, standard, "-Wall", "-Wextra", "-Wpedantic", "-Werror", name, "-o", str(program)]
            + flags, tree, self.env, f"{block.where}: compiling {name}")
        run([str(program)], tree, self.env, f"{block.where}: running {name}")

    def run_python(self, block: Block, tree: Path) -> None:
        text = "\n".join(self.kept_lines(block)) + "\n"
        script = tree / f"doc_example_{block.line}.py"
        if text.lstrip().startswith(">>>"):
            script = script.with_suffix(".txt")
            script.write_text(text, encoding="utf-8")
            command = [sys.executable, "-m", "doctest", script.name]
        else:
            checked = [self.checked_line(line, number)
                       for number, line in enumerate(text.splitlines(), 1)]
            script.write_text("\n".join(checked) + "\n", encoding="utf-8")
            command = [sys.executable, script.name]
        output = run(command, tree, self.env, block.where)
        if LOGGING_ERROR in output:
            raise ExampleFailure(f"{block.where}: logging could not write a record:\n{output}")

    @staticmethod
    def checked_line(line: str, number: int) -> str:
        """'pridc.devid_to_fdn(42)   # 'NE=42'' becomes an assertion that the
        expression gives the literal of its comment; any other line stays."""
        match = re.fullmatch(r"(?P<code>[^#]+?)\s+#\s*(?P<want>.+)", line)
        if not match or line.startswith((" ", "\t")):
            return line
        try:
            tree = ast.parse(match.group("code"))
            want = ast.literal_eval(match.group("want"))
        except (SyntaxError, ValueError):
            return line
        if len(tree.body) != 1 or not isinstance(tree.body[0], ast.Expr):
            return line
        code = match.group("code")
        return (f"assert ({code}) == {want!r}, "
                f"'line {number}: ' + repr({code}) + ', the docs say ' + {repr(want)!r}")

    def run_cmake(self, block: Block, tree: Path) -> None:
        project = tree / f"doc_example_{block.line}"
        project.mkdir()
        text = block.text
        uses_c = re.search(r"ProductResourceIDConvert::c\b", text) is not None
        source = tree / ("my_host.c" if uses_c else "my_host.cpp")
        lines = ["cmake_minimum_required(VERSION 3.18)", "project(my_host LANGUAGES C CXX)",
                 "set(CMAKE_CXX_STANDARD 17)", f"add_executable(my_host {source})", text]
        (project / "CMakeLists.txt").write_text("\n".join(lines), encoding="utf-8")
        run(["cmake", "-S", str(project), "-B", str(project / "build"),
             f"-DCMAKE_PREFIX_PATH={self.prefix}"], tree, self.env, f"{block.where}: configuring")
        run(["cmake", "--build", str(project / "build")], tree, self.env, f"{block.where}: building")
        run([str(project / "build" / "my_host")], tree, self.env, f"{block.where}: running my_host")

    # --- Java ---------------------------------------------------------------------

    @staticmethod
    def java_class(text: str) -> Optional[str]:
        match = re.search(r"^public\s+(?:final\s+)?class\s+(\w+)", text, re.MULTILINE)
        return match.group(1) if match else None

    @staticmethod
    def java_checked_line(line: str) -> str:
        """'f(42);  // "NE=42"' becomes a check that f(42) shows as NE=42."""
        match = re.fullmatch(r"(?P<indent>\s*)(?P<code>[^/\s].*?);\s*//\s*(?P<want>\S.*)", line)
        if not match or "=" in re.sub(r'"[^"]*"|==', "", match.group("code")).split("(")[0]:
            return line
        want = match.group("want").strip()
        literal = re.fullmatch(r'"((?:[^"\\]|\\.)*)"', want)
        if literal:
            expected = want
        elif re.fullmatch(r"-?[0-9]+L?|\[.*\]|true|false", want):
            expected = '"' + want.rstrip("L").replace("\\", "\\\\").replace('"', '\\"') + '"'
        else:
            return line
        code = match.group("code")
        return (f'{match.group("indent")}DocExampleCheck.is({code}, {expected}, '
                f'"{code.replace(chr(92), chr(92) * 2).replace(chr(34), chr(92) + chr(34))}");')

    def java_program(self, block: Block) -> str:
        text = "\n".join(self.java_checked_line(line) for line in self.kept_lines(block)) + "\n"
        if self.java_class(text):
            return text
        lines = text.splitlines()
        imports = [line for line in lines if line.startswith("import ")]
        body = [line for line in lines if not line.startswith("import ")]
        return "\n".join(imports + ["", f"public class DocExample{block.line} {{",
                                     "  public static void main(String[] args) throws Exception {"]
                         + ["    " + line for line in body] + ["  }", "}", ""])

    def run_java(self, block: Block, tree: Path) -> None:
        jars = glob.glob(str(self.prefix / "**/share/java/productresourceidconvert.jar"), recursive=True)
        if not jars:
            raise ExampleFailure(f"{block.where}: the install under {self.prefix} has no jar")
        jar = jars[0]
        folder = tree / f"doc_example_{block.line}_java"
        folder.mkdir()
        program = self.java_program(block)
        name = self.java_class(program) or f"DocExample{block.line}"
        (folder / f"{name}.java").write_text(program, encoding="utf-8")
        (folder / "DocExampleCheck.java").write_text(JAVA_CHECK, encoding="utf-8")
        run(["javac", "-encoding", "UTF-8", "-cp", jar, "-d", ".", f"{name}.java", "DocExampleCheck.java"],
            folder, self.env, f"{block.where}: compiling {name}.java")
        # As the page tells its reader: the jar and the folder, and nothing more.
        run(["java", "-cp", f"{jar}{os.pathsep}.", name], folder, self.env, f"{block.where}: running {name}")

    def run_xml(self, block: Block, tree: Path) -> None:
        settings = tree / f"doc_example_{block.line}.xml"
        settings.write_text(block.text, encoding="utf-8")
        run(["ridconv", "--settings", str(settings), "params"], tree, self.env, block.where)

    # --- one page ----------------------------------------------------------------

    def example_files(self, blocks: List[Block], tree: Path) -> Dict[int, str]:
        """Saves the page's C and C++ examples; my_host.c and my_host.cpp are
        its first ones, and a host for cmake blocks where it has none."""
        files: Dict[int, str] = {}
        taken: Set[str] = set()
        for block in blocks:
            if block.language not in C_LANGUAGES or block.skip_reason:
                continue
            extension = C_LANGUAGES[block.language]
            name = block.file_name or f"my_host.{extension}"
            if name in taken:
                name = f"doc_example_{block.line}.{extension}"
            taken.add(name)
            files[block.line] = name
            (tree / name).write_text(self.as_program(block.text), encoding="utf-8")
        defaults = {
            "my_host.c": '#include <ProductResourceIDConvertC.h>\n\nint main(void) {\n'
                         '  char fdn[PRIDC_DEVID_DN_MAX + 1];\n'
                         '  return pridc_devid_to_fdn(42, fdn, sizeof fdn, NULL) == PRIDC_OK ? 0 : 1;\n}\n',
            "my_host.cpp": '#include <ProductResourceIDConvert.h>\n\n#include <string>\n\nint main() {\n'
                           '  std::string fdn;\n'
                           '  return vORNsac::ProductResourceIDConvert::instance()->AdpDevID2FDN(42, fdn);\n}\n',
        }
        for name, text in defaults.items():
            if not (tree / name).exists():
                (tree / name).write_text(text, encoding="utf-8")
        return files

    def run_page(self, doc: str) -> int:
        failures = 0
        try:
            blocks = blocks_of(self.source / doc, doc)
        except ExampleFailure as error:
            print(f"FAIL {error}")
            return 1
        tree = self.page_tree(doc)
        files = self.example_files(blocks, tree)
        for block in blocks:
            if block.language in TEXT:
                continue
            if block.skip_reason:
                print(f"skip {block.where}: {block.skip_reason}")
                continue
            if block.language not in RUNNABLE:
                print(f"FAIL {block.where}: no way to run a ```{block.language} block here; "
                      "mark it with <!-- doc-example: skip: REASON -->")
                failures += 1
                continue
            try:
                self.run_block(block, tree, files)
            except ExampleFailure as error:
                print(f"FAIL {error}")
                failures += 1
                continue
            print(f"ok   {block.where}")
        return failures


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source", type=Path)
    parser.add_argument("build", type=Path)
    parser.add_argument("docs", nargs="*", help="pages, relative to SOURCE (default: README.md docs/*.md)")
    parser.add_argument("--library-path", action="store_true",
                        help="set LD_LIBRARY_PATH to the installed libraries' folders, which no "
                             "page asks for: the run paths are then not what finds them")
    arguments = parser.parse_args()
    sys.stdout.reconfigure(line_buffering=True)  # type: ignore[attr-defined]
    source = arguments.source.resolve()
    docs = arguments.docs or ["README.md"] + sorted(
        str(p.relative_to(source)) for p in (source / "docs").glob("*.md"))
    scratch = Path(tempfile.mkdtemp(prefix="doc-examples."))
    try:
        runner = Runner(source, arguments.build.resolve(), scratch, arguments.library_path)
        failures = sum(runner.run_page(doc) for doc in docs)
    except ExampleFailure as error:
        print(f"FAIL {error}")
        failures = 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"check_doc_examples: {'ok' if failures == 0 else f'{failures} failed'}")
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
