# Whether a server reply (lines, an empty line, the bzip2 payload) holds a word:
#   python3 document-holds.py <reply file> <word>
import bz2
import sys

data = open(sys.argv[1], "rb").read()
# A record as the walks' server-ask.py prints it, or a whole reply.
head, _, packed = (data, b"", b"") if data.lstrip().startswith(b"<") else data.partition(b"\n\n")
text = bz2.decompress(packed).decode("utf-8", "replace") if packed else head.decode("utf-8", "replace")
if sys.argv[2] not in text:
    print("the server's document does not hold the word:", text[:400], file=sys.stderr)
    sys.exit(1)
print("the server's document holds", sys.argv[2])
