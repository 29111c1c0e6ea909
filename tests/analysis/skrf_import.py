"""scikit-rf for the Touchstone tests, or exit 77 (skipped) where it cannot be imported."""

import sys

try:
    import numpy
    # scikit-rf 0.15 (Debian bookworm) converts impedances with numpy.complex,
    # an alias of the builtin that numpy 1.24 removed; give it back.
    if not hasattr(numpy, "complex"):
        numpy.complex = complex
    import skrf
except ImportError as error:
    print(f"skipped: scikit-rf is not importable ({error}); Debian package python3-scikit-rf")
    sys.exit(77)
