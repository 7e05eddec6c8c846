#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks what `cmake --install` and the Debian package put on a desktop.

Usage:
    check_package.py icon <icon.svg> <painted hicolor directory>
    check_package.py install <build directory> <work directory> <version>
    check_package.py deb-build <CPackConfig.cmake> <work directory>
    check_package.py deb-control <work directory> <version>
    check_package.py deb-tree <work directory> <version>
    check_package.py lintian <work directory>

deb-build makes the package into <work directory>/deb and unpacks it into
<work directory>/root, for the deb-* checks after it. Every check prints
what it found and ends with exit code 1 on the first fault.
"""
import gzip
import os
import re
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from catalogue_bytes import record  # noqa: E402,F401  (readme_screenshot.py takes it from here too)

APP_ID = "sk.databazaknih.Knihy"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
DATA_FOLDER = "databaza-knih"
EMPTY_CATALOGUE = b"KNIHY"
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

# The commands a user runs, each with its manual page.
COMMANDS = ("knihy", "knihy-launcher", "knihy-export", "knihy-import", "knihy-loans")
EXECUTABLES = {f"bin/{command}" for command in COMMANDS}
# Relative to the installation prefix; nothing else may be installed.
INSTALLED_FILES = sorted(
    [f"bin/{command}" for command in COMMANDS]
    + [f"share/man/man1/{command}.1.gz" for command in COMMANDS]
    + ["share/doc/knihy/copyright",
       "share/doc/knihy/changelog.gz",
       f"share/applications/{APP_ID}.desktop",
       f"share/metainfo/{APP_ID}.metainfo.xml",
       f"share/icons/hicolor/scalable/apps/{APP_ID}.svg"]
    + [f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES])
# The package, installed in /usr, also tells lintian of its false alarms.
PACKAGED_FILES = sorted(INSTALLED_FILES + ["share/lintian/overrides/knihy"])


class Fault(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Fault(message)


def run(*command, **kwargs):
    result = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        raise Fault(f"{' '.join(map(str, command))} ended with {result.returncode}:\n"
                    f"{result.stdout}{result.stderr}")
    return result.stdout + result.stderr


def files_under(root):
    found = []
    for folder, _, names in os.walk(root):
        for name in names:
            found.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(found)


# ---------------------------------------------------------------------------
# The icon.

def png_size(path):
    with open(path, "rb") as image:
        head = image.read(26)
    expect(head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG file")
    width, height, depth, colour_type = struct.unpack(">IIBB", head[16:26])
    return width, height, depth, colour_type


def check_icon(svg, painted):
    """The hand-written SVG is the picture the program paints, and each
    painted size is a square RGBA PNG of that size."""
    for n in ICON_SIZES:
        png = os.path.join(painted, f"{n}x{n}", "apps", f"{APP_ID}.png")
        expect(os.path.isfile(png), f"no painted icon {png}")
        width, height, depth, colour_type = png_size(png)
        expect((width, height) == (n, n), f"{png} is {width}x{height}, not {n}x{n}")
        expect(depth == 8 and colour_type == 6, f"{png} is not 8-bit RGBA")

    ElementTree.parse(svg)  # well-formed
    with tempfile.TemporaryDirectory(prefix="knihy-icon-") as work:
        # Big enough to see every detail, and a common size where the
        # renderers' anti-aliasing differs a little more.
        for n in (256, 64):
            rendered = os.path.join(work, f"{n}.png")
            run("rsvg-convert", "--width", str(n), "--height", str(n), svg, "--output", rendered)
            png = os.path.join(painted, f"{n}x{n}", "apps", f"{APP_ID}.png")
            # A moved line or another shade of a part is 0.011 or more.
            result = subprocess.run(["compare", "-metric", "RMSE", png, rendered, "null:"],
                                    capture_output=True, text=True)
            found = re.search(r"\(([0-9.e+-]+)\)", result.stderr)
            expect(found, f"compare printed no difference: {result.stderr}")
            difference = float(found.group(1))
            print(f"{n}x{n}: the SVG differs from the painted icon by {difference:.4f}")
            expect(difference < 0.008,
                   f"at {n}x{n} the SVG is not the painted picture (RMSE {difference:.4f})")


# ---------------------------------------------------------------------------
# An installed tree: its files, the desktop entry and the metainfo.

def desktop_entry(path):
    entry = {}
    group = None
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                entry[key.strip()] = value.strip()
    return entry


def gzipped(path):
    """The text of a file compressed as Debian wants it: at the highest
    level, with neither a file name nor a time in its header."""
    with open(path, "rb") as packed:
        header = packed.read(10)
    expect(header[:3] == b"\x1f\x8b\x08", f"{path} is not gzip-compressed")
    expect(header[3] == 0, f"{path} keeps the original file's name or other extras")
    expect(header[4:8] == b"\0\0\0\0", f"{path} keeps a time stamp")
    expect(header[8] == 2, f"{path} is not compressed at the highest level")
    with gzip.open(path, "rt", encoding="utf-8") as text:
        return text.read()


def check_manual_pages(prefix, version):
    """Each command in bin has its page, of its name and of this version."""
    for command in COMMANDS:
        page = gzipped(os.path.join(prefix, "share/man/man1", f"{command}.1.gz"))
        title = re.search(r'^\.TH (\S+) 1 (\S+) "([^"]*)"', page, re.MULTILINE)
        expect(title and title.group(1).replace("\\-", "-") == command.upper(),
               f"the manual page of {command} has no title {command.upper()} in section 1")
        expect(title.group(3).endswith(" " + version),
               f"the manual page of {command} is of version {title.group(3)!r}, not {version}")
        expect(re.search(r"^\.SH NAME\n" + re.escape(command.replace("-", "\\-")) + r" \\- \S",
                         page, re.MULTILINE),
               f"the manual page of {command} does not start with '{command} - what it does'")
        for section in ("SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "FILES"):
            expect(f"\n.SH {section}\n" in page, f"the manual page of {command} has no {section}")
        expect("Knihy.dtb" in page, f"the manual page of {command} does not say where the books are")
    print("manual pages:", ", ".join(f"{command}(1)" for command in COMMANDS))


def check_documents(prefix, metainfo_root, version):
    """The copyright file and the changelog, and that the changelog's newest
    entry is the release the metainfo names."""
    doc = os.path.join(prefix, "share/doc/knihy")
    with open(os.path.join(doc, "copyright"), encoding="utf-8") as text:
        copyright_file = text.read()
    expect(copyright_file.startswith(
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"),
        "the copyright file is not in the machine-readable format")
    expect(re.search(r"^Files: \*\nCopyright: .+\nLicense: GPL-3\+$", copyright_file, re.MULTILINE),
           "the copyright file does not put the whole program under GPL-3+")
    changelog = gzipped(os.path.join(doc, "changelog.gz"))
    newest = re.match(r"knihy \(([^)]+)\) \S+; urgency=\w+\n", changelog)
    expect(newest and newest.group(1) == version,
           f"the changelog's newest entry is not {version}: add it to packaging/changelog")
    signed = re.search(r"^ -- .+ <[^>]+>  \w{3}, (\d{1,2} \w{3} \d{4}) ", changelog, re.MULTILINE)
    expect(signed, "the changelog's newest entry is not signed with a name, address and date")
    release = metainfo_root.find("releases/release")
    released = time.strftime("%d %b %Y", time.strptime(release.get("date"), "%Y-%m-%d"))
    expect(signed.group(1).zfill(11) == released,
           f"the changelog dates {version} {signed.group(1)}, the metainfo {release.get('date')}")


def check_screenshot(root):
    """The metainfo shows the README's screenshot, at its real size."""
    image = root.find("screenshots/screenshot[@type='default']/image")
    expect(image is not None, "the metainfo has no default screenshot")
    expect(image.text.startswith("https://"), f"the screenshot {image.text} is not an https URL")
    local = os.path.join(SOURCE, "docs", os.path.basename(image.text))
    expect(os.path.isfile(local), f"the screenshot {image.text} is not docs/{os.path.basename(local)}")
    width, height, _, _ = png_size(local)
    expect((image.get("width"), image.get("height")) == (str(width), str(height)),
           f"the metainfo gives the screenshot as {image.get('width')}x{image.get('height')}, "
           f"docs/{os.path.basename(local)} is {width}x{height}")


def check_tree(prefix, version, expected=INSTALLED_FILES):
    """The files under an installation prefix and what they say of each other."""
    found = files_under(prefix)
    expect(found == expected,
           "installed files differ:\n  found:    " + "\n            ".join(found)
           + "\n  expected: " + "\n            ".join(expected))
    for name in found:
        mode = stat.S_IMODE(os.stat(os.path.join(prefix, name)).st_mode)
        if name in EXECUTABLES:
            expect(mode & 0o111 == 0o111, f"{name} is not executable by everyone ({mode:o})")
        else:
            expect(mode & 0o111 == 0, f"{name} is executable ({mode:o})")
            expect(mode & 0o444 == 0o444, f"{name} is not readable by everyone ({mode:o})")

    # The export, import and loans programs give the project's version
    # (their manual pages are checked with the others').
    for program in ("knihy-export", "knihy-import", "knihy-loans"):
        answer = run(os.path.join(prefix, "bin", program), "--version").splitlines()[0]
        expect(answer == f"{program} (Databáza kníh) {version}",
               f"{program} --version says {answer!r}")

    desktop = os.path.join(prefix, "share/applications", f"{APP_ID}.desktop")
    print(run("desktop-file-validate", desktop).strip() or f"desktop-file-validate {desktop}: ok")
    metainfo = os.path.join(prefix, "share/metainfo", f"{APP_ID}.metainfo.xml")
    print(run("appstreamcli", "validate", "--no-net", "--strict", "--pedantic", metainfo).strip())

    entry = desktop_entry(desktop)
    expect(entry.get("Name") == "Databáza kníh", f"desktop Name is {entry.get('Name')!r}")
    expect(entry.get("Comment") and entry.get("Comment[sk]"),
           "the desktop entry lacks the English or the Slovak comment")
    expect("Office" in entry.get("Categories", "").split(";"), "the desktop entry is not in Office")
    command = entry.get("Exec", "").split()
    expect(command and os.path.isfile(os.path.join(prefix, "bin", command[0])),
           f"Exec {entry.get('Exec')!r} is not a program in bin")
    expect(command[0] == "knihy-launcher", "the menu starts the program without the launcher")
    expect(entry.get("TryExec") == command[0], "TryExec and Exec name different programs")
    expect(entry.get("Icon") == APP_ID, f"desktop Icon is {entry.get('Icon')!r}")
    expect(entry.get("StartupWMClass") == "knihy", "StartupWMClass is not the window's class")

    root = ElementTree.parse(metainfo).getroot()
    expect(root.findtext("id") == APP_ID, f"metainfo id is {root.findtext('id')!r}")
    launchable = root.find("launchable[@type='desktop-id']")
    expect(launchable is not None and launchable.text == os.path.basename(desktop),
           "the metainfo does not launch the installed desktop entry")
    provided = sorted(binary.text for binary in root.findall("provides/binary"))
    expect(provided == sorted(COMMANDS), f"the metainfo provides the binaries {provided}")
    expect(root.findtext("project_license") == "GPL-3.0-or-later",
           f"the metainfo's project licence is {root.findtext('project_license')!r}")
    newest = root.find("releases/release")
    expect(newest is not None and newest.get("version") == version,
           f"the newest release in the metainfo is not {version}: add it to <releases>")
    check_screenshot(root)
    check_manual_pages(prefix, version)
    check_documents(prefix, root, version)
    print(f"{prefix}: {len(found)} files; desktop entry, metainfo, manual pages and changelog agree")


# ---------------------------------------------------------------------------
# Starting the installed program and the launcher.

def clean_environment(work):
    environment = {key: value for key, value in os.environ.items()
                   if not key.startswith(("XDG_", "LD_")) and key != "DISPLAY"}
    environment["QT_QPA_PLATFORM"] = "offscreen"
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    environment["XDG_RUNTIME_DIR"] = runtime
    return environment


def has_open(pid, path):
    try:
        for fd in os.listdir(f"/proc/{pid}/fd"):
            try:
                if os.readlink(f"/proc/{pid}/fd/{fd}") == path:
                    return True
            except OSError:
                pass
    except OSError:
        pass
    return False


class Running:
    """The program started by `command`, ended when the block ends."""

    def __init__(self, command, cwd, environment):
        self.process = subprocess.Popen(command, cwd=cwd, env=environment,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()

    def wait_for_catalogue(self, catalogue, seconds=30):
        """Until the program holds `catalogue` open and it is a whole file."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                output = self.process.stdout.read().decode(errors="replace")
                raise Fault(f"the program ended with {self.process.returncode}:\n{output}")
            if has_open(self.process.pid, catalogue) and os.path.getsize(catalogue) >= 5:
                return
            time.sleep(0.05)
        raise Fault(f"the program did not open {catalogue} within {seconds} s")

    def directory_and_program(self):
        pid = self.process.pid
        return os.readlink(f"/proc/{pid}/cwd"), os.readlink(f"/proc/{pid}/exe")


def check_program_starts(prefix, work):
    """Started directly, the program creates its empty catalogue in the
    current directory and keeps running."""
    program = os.path.join(prefix, "bin", "knihy")
    missing = [line for line in run("ldd", program).splitlines() if "not found" in line]
    expect(not missing, "libraries not found:\n" + "\n".join(missing))

    here = os.path.join(work, "direct start")
    os.makedirs(here)
    catalogue = os.path.join(here, "Knihy.dtb")
    with Running([program], here, clean_environment(work)) as running:
        running.wait_for_catalogue(catalogue)
        directory, executable = running.directory_and_program()
        expect(running.process.poll() is None, "the program did not keep running")
        # The export reads the catalogue while the program holds it.
        export = subprocess.run([os.path.join(prefix, "bin", "knihy-export"), "--format", "json",
                                 catalogue], capture_output=True, text=True)
        expect((export.returncode, export.stdout, export.stderr) == (0, "[]\n", ""),
               f"knihy-export beside the running program: {export}")
    expect(os.path.realpath(executable) == os.path.realpath(program),
           f"{executable} ran instead of {program}")
    with open(catalogue, "rb") as stored:
        content = stored.read()
    expect(content == EMPTY_CATALOGUE, f"a new catalogue holds {content!r}")
    expect(sorted(os.listdir(here)) == ["Knihy.dtb"], f"left in the directory: {os.listdir(here)}")
    print(f"{program} started in {directory} and created {catalogue}")


def start_launcher(prefix, work, environment, expected_folder, existing=None):
    """Starts the launcher as a desktop does, through PATH, from a directory
    of its own, and checks that the program it runs is the installed one,
    in `expected_folder`."""
    bin_dir = os.path.join(prefix, "bin")
    environment = dict(environment)
    environment["PATH"] = bin_dir + os.pathsep + environment.get("PATH", "/usr/bin:/bin")
    elsewhere = tempfile.mkdtemp(prefix="started from ", dir=work)
    catalogue = os.path.join(expected_folder, "Knihy.dtb")
    if existing is not None:
        os.makedirs(expected_folder, exist_ok=True)
        with open(catalogue, "wb") as out:
            out.write(existing)
    with Running(["knihy-launcher"], elsewhere, environment) as running:
        running.wait_for_catalogue(catalogue)
        directory, executable = running.directory_and_program()
    expect(directory == expected_folder, f"the program ran in {directory!r}, not {expected_folder!r}")
    expect(os.path.realpath(executable) == os.path.realpath(os.path.join(bin_dir, "knihy")),
           f"the launcher started {executable}, not the program beside it")
    expect(os.listdir(elsewhere) == [], f"left where it was started: {os.listdir(elsewhere)}")
    with open(catalogue, "rb") as stored:
        content = stored.read()
    expect(content == (existing if existing is not None else EMPTY_CATALOGUE),
           f"the catalogue in {expected_folder} holds {content[:40]!r}")
    print(f"knihy-launcher ran the program in {directory}")


def check_launcher(prefix, work):
    environment = clean_environment(work)

    # The data folder under XDG_DATA_HOME, made with all of its parents
    # and for its owner only, whatever the path holds.
    data_home = os.path.join(work, "data home", "it's $(touch injected) `touch injected`; \"x\"")
    folder = os.path.join(data_home, DATA_FOLDER)
    start_launcher(prefix, work, {**environment, "XDG_DATA_HOME": data_home}, folder)
    mode = stat.S_IMODE(os.stat(folder).st_mode)
    expect(mode == 0o700, f"the data folder was made with mode {mode:o}, not 700")
    stray = [name for name in files_under(work) if "injected" in os.path.basename(name)]
    expect(not stray, f"the launcher ran a command from the path: {stray}")

    # Without XDG_DATA_HOME, or with a relative one (which does not count),
    # the folder is in ~/.local/share.
    home = os.path.join(work, "home of a user")
    os.makedirs(home)
    folder = os.path.join(home, ".local", "share", DATA_FOLDER)
    start_launcher(prefix, work, {**environment, "HOME": home}, folder)
    start_launcher(prefix, work, {**environment, "HOME": home, "XDG_DATA_HOME": "relative"},
                   folder)

    # A catalogue already there is opened as it is.
    books = EMPTY_CATALOGUE + record("Kukučín, Martin", "Dom v stráni", "Tatran", 1904, 344, 160,
                                     1, 11, "román", "Román z ostrova Brač.")
    folder = os.path.join(work, "kept", DATA_FOLDER)
    start_launcher(prefix, work, {**environment, "XDG_DATA_HOME": os.path.dirname(folder)},
                   folder, existing=books)


# ---------------------------------------------------------------------------
# The commands.

def install(build, work, version):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    # A prefix with a space, as a user's own prefix may have.
    prefix = os.path.join(work, "my programs", "knihy")
    run("cmake", "--install", build, "--prefix", prefix)
    check_tree(prefix, version)
    check_launcher(prefix, work)


def deb_build(config, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    output = os.path.join(work, "deb")
    print(run("cmake", "-E", "env", "--unset=LD_LIBRARY_PATH",
              "cpack", "--config", config, "-B", output, "-G", "DEB"))
    packages = [name for name in os.listdir(output) if name.endswith(".deb")]
    expect(len(packages) == 1, f"cpack made {packages}")
    os.symlink(os.path.join("deb", packages[0]), os.path.join(work, "knihy.deb"))
    run("dpkg-deb", "-x", os.path.join(work, "knihy.deb"), os.path.join(work, "root"))
    print("made and unpacked", packages[0])


def control_field(package, field):
    return run("dpkg-deb", "--field", package, field).strip()


def deb_control(work, version):
    package = os.path.join(work, "knihy.deb")
    print(run("dpkg-deb", "--info", package))
    architecture = run("dpkg", "--print-architecture").strip()
    expect(os.path.basename(os.path.realpath(package)) == f"knihy_{version}_{architecture}.deb",
           f"the package file is called {os.path.basename(os.path.realpath(package))}")
    expect(control_field(package, "Package") == "knihy", "the package is not called knihy")
    expect(control_field(package, "Version") == version, "the package has another version")
    expect(control_field(package, "Architecture") == architecture, "wrong architecture")
    expect(re.fullmatch(r".+ <[^@\s]+@[^@\s]+>", control_field(package, "Maintainer")),
           "the maintainer is not a name and an e-mail address")
    expect(control_field(package, "Section") == "misc", "the package is not in section misc")
    synopsis, *long_description = control_field(package, "Description").splitlines()
    print("Synopsis:", synopsis)
    expect(len(synopsis) < 80 and "catalogue of books" in synopsis,
           "the synopsis is not one short English line")
    expect(long_description and synopsis not in long_description[0],
           "the long description is missing or starts with the synopsis again")
    paragraphs = "\n".join(long_description).split("\n .\n")
    expect(len(paragraphs) == 2 and "catalogue of the books you own" in paragraphs[0]
           and "katalóg vašich kníh" in paragraphs[1],
           "the long description is not an English and a Slovak paragraph")
    expect("fonts-dejavu-extra" in control_field(package, "Recommends"),
           "the window's font is not recommended")

    # Depends comes from dpkg-shlibdeps: the Debian packages of the
    # libraries the program links, and of the Qt platform plugins it loads.
    depends = {re.split(r"[\s(]", item.strip())[0]
               for item in control_field(package, "Depends").split(",")}
    print("Depends:", ", ".join(sorted(depends)))
    for needed in ("libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6"):
        expect(needed in depends, f"Depends lacks {needed}")
    expect(any(re.fullmatch(r"libicu\d+", name) for name in depends), "Depends lacks libicu")
    for plugin in ("platforms/libqxcb.so", "platforms/libqoffscreen.so"):
        owner = run("dpkg", "--search", "*/qt6/plugins/" + plugin).split(":")[0]
        expect(owner in depends, f"{owner}, which holds the Qt plugin {plugin}, is not in Depends")

    # Everything belongs to root, with Debian's permissions.
    listing = run("dpkg-deb", "--contents", package).splitlines()
    entries = {}
    for line in listing:
        fields = line.split(None, 5)
        path = fields[5].split(" -> ")[0]
        entries[os.path.normpath(path)] = (fields[0], fields[1])
    for path, (mode, owner) in entries.items():
        expect(owner == "root/root", f"{path} belongs to {owner}")
        if mode.startswith("d"):
            expect(mode == "drwxr-xr-x", f"{path} is {mode}")
        elif os.path.relpath(path, "usr") in EXECUTABLES:
            expect(mode == "-rwxr-xr-x", f"{path} is {mode}")
        else:
            expect(mode == "-rw-r--r--", f"{path} is {mode}")
    found = sorted(os.path.relpath(path, "usr") for path, (mode, _) in entries.items()
                   if mode.startswith("-"))
    expect(found == PACKAGED_FILES, f"the package holds {found}")
    # Stripped: the debugging information of the build stays out of it.
    described = run("file", "--brief", os.path.join(work, "root", "usr", "bin", "knihy"))
    expect("ELF" in described and "not stripped" not in described, f"the program is {described}")
    print("control fields and contents: ok")


def deb_tree(work, version):
    prefix = os.path.join(work, "root", "usr")
    check_tree(prefix, version, PACKAGED_FILES)
    scratch = os.path.join(work, "runs")
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    check_program_starts(prefix, scratch)
    check_launcher(prefix, scratch)


def deb_lintian(work):
    """lintian on the package, with every tag shown; the package's own
    overrides silence its false alarms, and any other tag, an informational
    one too, is a fault."""
    package = os.path.realpath(os.path.join(work, "knihy.deb"))
    output = run("lintian", "--fail-on", "none", "--display-info", "--tag-display-limit", "0",
                 "--show-overrides", package)
    print(output)
    faults = [line for line in output.splitlines() if re.match(r"[EWIPX]: knihy: ", line)]
    expect(not faults, "lintian reports:\n" + "\n".join(faults))
    overridden = [line for line in output.splitlines() if line.startswith("O: ")]
    print(f"lintian: no errors, warnings or information; {len(overridden)} overridden")


def main():
    commands = {
        "icon": (check_icon, 2),
        "install": (install, 3),
        "deb-build": (deb_build, 2),
        "deb-control": (deb_control, 2),
        "deb-tree": (deb_tree, 2),
        "lintian": (deb_lintian, 1),
    }
    if len(sys.argv) < 2 or sys.argv[1] not in commands \
            or len(sys.argv) - 2 != commands[sys.argv[1]][1]:
        raise SystemExit(__doc__)
    check, _ = commands[sys.argv[1]]
    try:
        check(*sys.argv[2:])
    except Fault as fault:
        print("FAULT:", fault, file=sys.stderr)
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
