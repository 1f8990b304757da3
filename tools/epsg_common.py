"""What the tools that read PROJ's proj.db into the kernel's catalogue tables share."""
import sqlite3


def normalize(text):
    """The catalogue form of a name (kept: + - / 0-9 A-Z _ a-z)."""
    out = []
    for ch in text:
        if ch in '+-/_' or ('0' <= ch <= '9') or ('A' <= ch <= 'Z') or ('a' <= ch <= 'z'):
            out.append(ch)
        elif out and out[-1] != '_':
            out.append('_')
    if out and out[-1] == '_':
        out.pop()
    return ''.join(out)


def cstr(text):
    """A name as a C++ UTF-16 literal; names that would need escaping are refused."""
    if any(ord(c) > 127 or c in '"\\' for c in text):
        raise SystemExit('name needs escaping: %r' % text)
    return 'u"%s"' % text


class ProjDb:
    """proj.db, read with bound parameters."""

    def __init__(self, path):
        self.db = sqlite3.connect(path)

    def query(self, sql, *args):
        return self.db.execute(sql, args).fetchall()

    def versions(self):
        return dict(self.query("select key, value from metadata where key in ('EPSG.VERSION', 'PROJ.VERSION')"))
