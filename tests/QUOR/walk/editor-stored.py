# What the editor walk must have left in the server's copy of its document
# (a readDocument reply: lines, an empty line, the bzip2 payload): each field
# the walk touched holds what was typed, picked or ticked.
#   python3 editor-stored.py <reply file>
import bz2
import html
import re
import sys

data = open(sys.argv[1], "rb").read()
# A record as server-ask.py prints it, or a whole reply.
head, _, packed = (data, b"", b"") if data.lstrip().startswith(b"<") else data.partition(b"\n\n")
text = bz2.decompress(packed).decode("utf-8", "replace") if packed else head.decode("utf-8", "replace")


def field(name):
    m = re.search(r"<%s>(.*?)</%s>" % (re.escape(name), re.escape(name)), text, re.S)
    return html.unescape(m.group(1)) if m else None


# field, what its stored value must hold (a regular expression), the step
EXPECTED = [
    ("title", r"^Every control, walked$", "the title typed"),
    ("due", r"^[1-9][0-9]{8,9}$", "a day picked in the calendar"),
    ("colour", r"^green$", "the drop-down's next entry"),
    ("urgent", r"^on$", "the check box ticked"),
    ("sizes", r"^s,l$", "a second size added to the list"),
    ("tint", r"^#AA0000$", "a colour from the colour dialog"),
    ("attachment", r"^/files/920/walk-note\.txt$", "the attached file, uploaded"),
    ("author", r"^Walker$", "the author typed"),
    ("note", r"^Kept by the walk$", "the note typed into the page field"),
    ("body", r"Typed by the walk", "text typed into the HTML field"),
    ("body", r'<a href=\s*"http://example\.org/home">Home</a>', "the link made through the toolbar"),
    ("body", r"<table[^>]*>.*<td>", "the table inserted through the toolbar"),
    ("body", r'mediablock="1030"', "the quote media block"),
    ("body", r"(Typed by the walk.*){2}", "the line copied and pasted"),
    ("section", r"^5$", "Archive chosen in the tree"),
    ("related", r"^841,850$", "a document added to the linked documents"),
]
failed = False
for name, pattern, step in EXPECTED:
    value = field(name)
    if value is None or not re.search(pattern, value, re.S):
        print("%s: %s is %r, not /%s/" % (step, name, value, pattern), file=sys.stderr)
        failed = True
if failed:
    print(text[:4000], file=sys.stderr)
    sys.exit(1)
print("the server's document holds every value the walk gave")
