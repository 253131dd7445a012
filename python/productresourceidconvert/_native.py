"""The C library, loaded once when the package is imported."""

from ._library import load

library, library_path = load()
