# Whether the server's content template (a reply of "readContentTemplate":
# lines, an empty line, the bzip2 payload) holds what the design walk did:
#   python3 design-stored.py <reply file>
# The article form keeps its three fields on "Main"; the new text field
# "subtitle" sits on the added tab "Extra", dragged to the right and down and
# narrowed, with the caption and default text of its properties dialog and
# the script typed for it.
import bz2
import re
import sys
import xml.etree.ElementTree as ET

data = open(sys.argv[1], "rb").read()
if data.lstrip().startswith(b"<"):
    text = data.decode("utf-8")  # the template as server-ask.py prints it
else:
    head, _, packed = data.partition(b"\n\n")
    if b"status=1" not in head:
        sys.exit("the server did not give the template: " + head.decode("utf-8", "replace"))
    text = bz2.decompress(packed).decode("utf-8")
# The records are named by their position ("<0>", "<1>" ...), which is no
# XML name: rename them before parsing.
text = re.sub(r"<(/?)(\d+)>", r"<\1c\2>", text)
controls = list(ET.fromstring(text))
faults = []


def field(control, name):
    e = control.find(name)
    return e.text or "" if e is not None else None


by_code = {field(c, "code"): c for c in controls}
for code in ("title", "body", "author"):
    c = by_code.get(code)
    if c is None or field(c, "tab") != "Main":
        faults.append(f"{code} is not on Main")
new = by_code.get("subtitle")
if new is None:
    faults.append("no control subtitle")
else:
    x, y, w = float(field(new, "x")), int(field(new, "y")), float(field(new, "width"))
    checks = [
        (field(new, "type") == "1", "a text field"),
        (field(new, "tab") == "Extra", "on the tab Extra"),
        (30 <= x <= 40, f"x about 35 percent (is {x})"),
        (140 <= y <= 160, f"y about 150 pixels (is {y})"),
        (45 <= w <= 56, f"width about half (is {w})"),
        (field(new, "description") == "Lead line", "the caption Lead line"),
        (field(new, "extra/default_value") == "none yet", "the default text none yet"),
        (field(new, "extra/script_onchange") == '<set lead="<#subtitle#>">', "its change script"),
    ]
    faults += ["subtitle is not " + what for ok, what in checks if not ok]
    # The new tab comes after the form's own tab.
    if [field(c, "tab") for c in controls][-1] != "Extra":
        faults.append("the tab Extra is not the last")
if faults:
    print("the stored template:", text[:1500], file=sys.stderr)
    sys.exit("; ".join(faults))
print("the server's template holds the new field subtitle on Extra")
