"""Tiny XML writer shared by the content generators: elements as (tag, attrs, children) tuples."""
from xml.sax.saxutils import quoteattr


def fmt(v):
    if isinstance(v, bool):
        return "yes" if v else "no"
    if isinstance(v, float):
        return ("%.3f" % v).rstrip("0").rstrip(".")
    return str(v)


def E(tag, attrs=None, *children):
    return (tag, attrs or {}, list(children))


def render(node, indent=0):
    if isinstance(node, str):
        return "  " * indent + node
    tag, attrs, children = node
    a = "".join(" %s=%s" % (k, quoteattr(fmt(v))) for k, v in attrs.items())
    pad = "  " * indent
    if not children:
        return "%s<%s%s/>" % (pad, tag, a)
    inner = "\n".join(render(c, indent + 1) for c in children)
    return "%s<%s%s>\n%s\n%s</%s>" % (pad, tag, a, inner, pad, tag)


def write(path, root, summary):
    import os
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = '<?xml version="1.0" encoding="UTF-8"?>\n<!-- %s -->\n%s\n' % (summary, render(root))
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write(text)
    os.replace(tmp, path)  # whole files only: others' tests read these while we write
