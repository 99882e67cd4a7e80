"""The licence is stated once and the same everywhere: the copyright file the
package installs is in Debian's machine-readable format, every file
paragraph's licence has its text, and that licence is the AppStream data's
project_license and the one whose full text LICENSE holds.

Usage: licence_test.py SOURCE_DIR   (exit 77: python3-debian is missing)
"""
import sys
import xml.etree.ElementTree as ElementTree

try:
    from debian.copyright import Copyright
except ImportError:
    print("skipped: python3-debian is not installed")
    sys.exit(77)

LICENCE_TITLES = {"Apache-2.0": "Apache License\nVersion 2.0, January 2004"}


def main():
    root = sys.argv[1]
    failures = []
    with open(f"{root}/packaging/copyright", encoding="utf-8") as f:
        copyright = Copyright(f, strict=True)
    licences = {p.license.synopsis for p in copyright.all_files_paragraphs()}
    texts = {p.license.synopsis for p in copyright.all_license_paragraphs()}
    for p in copyright.all_files_paragraphs():
        if not p.license.text and p.license.synopsis not in texts:
            failures.append(f"Files: {' '.join(p.files)}: no text for {p.license.synopsis}")
    if len(licences) != 1:
        failures.append(f"the copyright file names {sorted(licences)}, expected one licence")
    licence = sorted(licences)[0] if licences else ""

    metainfo = ElementTree.parse(f"{root}/packaging/io.github.tamberlo.Tamberlo.metainfo.xml")
    project = metainfo.getroot().findtext("project_license")
    if project != licence:
        failures.append(f"AppStream project_license {project}, the copyright file {licence}")

    with open(f"{root}/LICENSE", encoding="utf-8") as f:
        text = "\n".join(line.strip() for line in f if line.strip())
    title = LICENCE_TITLES.get(licence)
    if title is None or not text.startswith(title):
        failures.append(f"LICENSE does not hold the text of {licence}")

    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print(f"licence {licence} in the copyright file, the AppStream data and LICENSE")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
