"""Single conversions: device IDs, DNs, the text rules, the parameters."""

from __future__ import annotations

import doctest
import enum

import pytest

import productresourceidconvert as pridc

DEVICE_ID_DNS = [
    (0, "NE=0"),
    (1, "OS=1"),
    (2, "NE=2"),
    (0x3E0000 - 1, "NE=4063231"),
    (0x3E0000, "ONE=4063232"),
    (0x3F7FFF, "ONE=4161535"),
    (0x3F8000, "OS=4161536"),
    (0x3F8FFF, "OS=4165631"),
    (0x3F8FFF + 1, "NE=4165632"),
    (0xA00000 - 1, "NE=10485759"),
    (0xA00000, "EMS=10485760"),
    (0xA0FFFF, "EMS=10551295"),
    (0xA10000, "ONE=10551296"),
    (0xAFFFFF, "ONE=11534335"),
    (0xAFFFFF + 1, "NE=11534336"),
    (2**31 - 1, "NE=2147483647"),
    (2**31, "NE=-2147483648"),
    (2**32 - 1, "NE=-1"),
]


@pytest.mark.parametrize("device_id, dn", DEVICE_ID_DNS)
def test_a_device_id_gives_the_dn_of_its_range_and_reads_back(device_id, dn):
    assert pridc.devid_to_fdn(device_id) == dn
    assert pridc.devid_to_resdn(device_id) == dn
    assert pridc.fdn_to_devid(dn) == device_id
    assert pridc.resdn_to_devid(dn) == device_id


class Port(enum.IntEnum):
    SHELF = 42


@pytest.mark.parametrize(
    "value, error",
    [
        (True, TypeError),
        (False, TypeError),
        (42.0, TypeError),
        ("42", TypeError),
        (None, TypeError),
        (-1, OverflowError),
        (2**32, OverflowError),
        (-(2**32) + 42, OverflowError),  # would wrap to 42
    ],
)
def test_a_value_that_is_no_device_id_raises_and_never_wraps(value, error):
    for convert in (pridc.devid_to_fdn, pridc.devid_to_resdn):
        with pytest.raises(error):
            convert(value)


class Index:
    def __init__(self, number):
        self.number = number

    def __index__(self):
        return self.number


def test_an_int_like_value_is_a_device_id():
    assert pridc.devid_to_fdn(Port.SHELF) == "NE=42"
    # The top of the range through __index__, which the fast path never sees.
    for convert in (pridc.devid_to_fdn, pridc.devid_to_resdn):
        assert convert(Index(2**32 - 1)) == "NE=-1"
        with pytest.raises(OverflowError):
            convert(Index(2**32))
    assert pridc.devids_to_fdns([Index(2**32 - 1)]) == ["NE=-1"]


@pytest.mark.parametrize(
    "dn, device_id",
    [
        ("NE=42,SH=1", 42),
        (",NE=42", 42),
        ("SH=3,NE=42", 3),
        ("NE=12=3", 12),
        ("NE=", 0),
        ("NE=abc", 0),
        ("NE= +7x", 7),
        ("XYZ=7", 7),
        ("NE=-2147483648", 2**31),
        ("NE=-0", 0),
        ("NE=4294967295", 2**32 - 1),
        (b"NE=42", 42),
        (bytearray(b"NE=42"), 42),
        ("NE=42\0,SH=1", 42),
        ("NE\0=5", 5),  # all of the text, not only up to its NUL
    ],
)
def test_a_dn_gives_the_number_of_its_first_component(dn, device_id):
    assert pridc.fdn_to_devid(dn) == device_id
    assert pridc.resdn_to_devid(dn) == device_id


@pytest.mark.parametrize("dn", ["NE", "", ",,,", b"NE", "NE=4294967296", "NE=-2147483649"])
def test_a_dn_that_does_not_convert_raises_conversion_error(dn):
    for convert in (pridc.fdn_to_devid, pridc.resdn_to_devid):
        with pytest.raises(pridc.ConversionError) as caught:
            convert(dn)
        assert isinstance(caught.value, ValueError)
        assert caught.value.value == dn
        assert caught.value.index is None


@pytest.mark.parametrize("value", [42, None, ["NE=1"]])
def test_a_dn_that_is_not_text_raises_type_error(value):
    for convert in (pridc.fdn_to_devid, pridc.resdn_to_fdn):
        with pytest.raises(TypeError):
            convert(value)


@pytest.mark.parametrize(
    "dn, text",
    [
        ("NE=42,SH=1", "NE=42,SH=1"),
        ("NE=é", "NE=é"),
        ("NE=1\0x", "NE=1\0x"),
        ("NE=\udcff", "NE=\udcff"),  # a byte that is not UTF-8, as surrogateescape keeps it
        (b"NE=\xff", "NE=\udcff"),
        (b"NE=\xc3\xa9", "NE=é"),
        ("x" * 100_000, "x" * 100_000),
        ("", ""),
    ],
)
def test_resource_dn_and_fdn_are_the_same_text_and_no_byte_is_lost(dn, text):
    assert pridc.resdn_to_fdn(dn) == text
    assert pridc.fdn_to_resdn(dn) == text
    raw = dn if isinstance(dn, bytes) else dn.encode("utf-8", "surrogateescape")
    assert text.encode("utf-8", "surrogateescape") == raw


def test_a_str_that_has_no_utf8_form_raises_value_error():
    with pytest.raises(UnicodeEncodeError):
        pridc.resdn_to_fdn("NE=\ud800")


def test_without_settings_the_parameters_are_the_defaults():
    assert pridc.dn_separator() == ","
    assert pridc.local_nm() == "OS=1"


def test_the_package_and_the_library_it_loaded_are_one_version():
    assert pridc.__version__ == pridc.library_version()
    major, minor, patch = (int(part) for part in pridc.__version__.split("."))
    assert pridc.library_version_number() == major * 10000 + minor * 100 + patch


def test_the_examples_of_the_package_docstring_hold():
    assert doctest.testmod(pridc).failed == 0


def test_room_for_a_text_and_its_nul_ends_where_size_t_does():
    from productresourceidconvert import _library

    assert _library.room_for(0) == 1
    assert _library.room_for(_library.SIZE_MAX - 1) == _library.SIZE_MAX
    with pytest.raises(OverflowError):
        _library.room_for(_library.SIZE_MAX)


def test_the_library_knows_every_status_of_the_package_and_overflow_raises_overflow_error():
    from productresourceidconvert import _errors, _library

    codes = [getattr(_library, name) for name in dir(_library) if name.startswith("E_")]
    texts = {_errors.strerror(code) for code in codes}
    assert len(texts) == len(codes) and _errors.strerror(12345) not in texts
    with pytest.raises(OverflowError, match="too large"):
        _errors.raise_status(_library.E_OVERFLOW)
