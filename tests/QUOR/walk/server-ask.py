# Asks the fake server one action as a logged-in user, the way the client's
# wire does it (request lines; reply lines, an empty line, the bzip2 payload),
# and prints the reply's payload. Exit 1 when the login or the action is
# refused, so a walk's check can tell "the server took the new password".
#   python3 server-ask.py PORT LOGIN PASSWORD ACTION [name=value ...] [-- ACTION [name=value ...] ...]
# Actions after "--" go out in the same session, one after another, as
# another machine's client works on a document: "payload=TEXT" is sent as the
# request's payload, and a value "@name" is the line "name" of the latest
# reply that had one (the take's "blockId"). The last reply's payload is printed.
import bz2
import hashlib
import sys
import urllib.request

port, login, password, action = sys.argv[1:5]
extra = sys.argv[5:]
url = f"http://127.0.0.1:{port}/cgi-bin/quor/quorserver"


def ask(lines, payload=None):
    body = ("\n".join(lines) + "\n").encode("utf-8")
    if payload is not None:
        raw = payload.encode("utf-8")
        packed = bz2.compress(raw)
        body = ("\n".join(lines + [f"packed-length={len(packed)}", f"raw-length={len(raw)}"]) + "\n\n").encode(
            "utf-8") + packed
    with urllib.request.urlopen(url, data=body, timeout=10) as reply:
        data = reply.read()
    head, _, packed = data.partition(b"\n\n")
    values = {}
    for line in head.decode("utf-8", "replace").splitlines():
        name, _, value = line.partition("=")
        values[name] = value
    payload = bz2.decompress(packed).decode("utf-8", "replace") if packed else ""
    return values, payload


def md5(text):
    return hashlib.md5(text.encode("cp1251")).hexdigest()


def mixed(a, b):
    n = max(len(a), len(b))
    a, b = a.ljust(n), b.ljust(n)
    return "".join(x + y for x, y in zip(a, b))


head, _ = ask(["action=challenge"])
challenge = head.get("userkey", "")
head, _ = ask(["action=login", f"login={login}", f"userkey={challenge}",
               f"password={md5(mixed(md5(password), challenge))}"])
if head.get("status") != "1":
    print(f"{login} may not log in: {head.get('status-verbose', head)}", file=sys.stderr)
    sys.exit(1)
key = head["userkey"]
steps = [[action]]
for arg in extra:
    if arg == "--":
        steps.append([])
    else:
        steps[-1].append(arg)
heard = {}
for step in steps:
    name, lines, sent = step[0], [], None
    for arg in step[1:]:
        field, _, value = arg.partition("=")
        if value.startswith("@"):
            value = heard.get(value[1:], "")
        if field == "payload":
            sent = value
        else:
            lines.append(f"{field}={value}")
    head, payload = ask([f"action={name}", f"userkey={key}"] + lines, sent)
    if head.get("status") not in ("1", "-4"):
        print(f"{name} refused: {head.get('status-verbose', head)}", file=sys.stderr)
        sys.exit(1)
    heard.update(head)
print(payload)
