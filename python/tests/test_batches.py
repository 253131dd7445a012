"""Batches: the same results as single calls, across chunks, for lists and
iterables, with failures raised or given a default."""

from __future__ import annotations

import itertools
import random

import pytest

import productresourceidconvert as pridc
from productresourceidconvert import _library
from test_conversions import DEVICE_ID_DNS

# Every bound of the device-ID table and IDs spread over the 32-bit space.
DEVICE_IDS = [device_id for device_id, _ in DEVICE_ID_DNS]
_random = random.Random(7)
DEVICE_IDS += [_random.randrange(2**32) for _ in range(3000)]

DEVID_BATCHES = [
    (pridc.devids_to_fdns, pridc.iter_devids_to_fdns, pridc.devid_to_fdn),
    (pridc.devids_to_resdns, pridc.iter_devids_to_resdns, pridc.devid_to_resdn),
]
DN_BATCHES = [
    (pridc.fdns_to_devids, pridc.iter_fdns_to_devids, pridc.fdn_to_devid),
    (pridc.resdns_to_devids, pridc.iter_resdns_to_devids, pridc.resdn_to_devid),
]

DNS = ["NE=42,SH=1", ",NE=7", "NE=-1", "NE=", "NE", "", "XYZ=9", b"NE=5", "NE=4294967296"]
DNS = (DNS + ["NE=é,x=1", "NE=\udcff1"]) * 5


def singles(convert, values, default):
    results = []
    for value in values:
        try:
            results.append(convert(value))
        except pridc.ConversionError:
            results.append(default)
    return results


@pytest.mark.parametrize("batch, iter_batch, single", DEVID_BATCHES)
def test_device_ids_give_the_dns_of_single_calls(batch, iter_batch, single):
    expected = [single(device_id) for device_id in DEVICE_IDS]
    assert batch(DEVICE_IDS) == expected
    assert batch(tuple(DEVICE_IDS)) == expected
    assert list(iter_batch(iter(DEVICE_IDS), chunk_size=1000)) == expected


@pytest.mark.parametrize("batch, iter_batch, single", DN_BATCHES)
def test_dns_give_the_device_ids_of_single_calls(batch, iter_batch, single):
    expected = singles(single, DNS, None)
    assert batch(DNS, default=None) == expected
    assert list(iter_batch(iter(DNS), None, chunk_size=7)) == expected
    assert batch(DNS, default=-1) == singles(single, DNS, -1)


def test_the_whole_batch_in_chunks_of_the_default_size():
    ids = list(range(pridc.CHUNK_SIZE * 2 + 5))
    fdns = pridc.devids_to_fdns(ids)
    assert len(fdns) == len(ids) and fdns[-1] == f"NE={ids[-1]}"
    assert pridc.fdns_to_devids(fdns) == [int(fdn[3:]) if fdn != "OS=1" else 1 for fdn in fdns]


@pytest.mark.parametrize("batch, iter_batch, single", DEVID_BATCHES + DN_BATCHES)
def test_an_empty_batch_gives_nothing(batch, iter_batch, single):
    assert batch([]) == []
    assert list(iter_batch(iter([]))) == []


@pytest.mark.parametrize("chunk_size", [1, 2, 1000])
def test_the_first_failure_raises_naming_its_index_after_the_ids_before_it(chunk_size):
    dns = ["NE=1", "NE=2", "NE=3", "bad", "NE=5", "worse"]
    with pytest.raises(pridc.ConversionError) as caught:
        pridc.fdns_to_devids(dns)
    assert (caught.value.index, caught.value.value) == (3, "bad")

    given = []
    with pytest.raises(pridc.ConversionError) as caught:
        for device_id in pridc.iter_fdns_to_devids(dns, chunk_size=chunk_size):
            given.append(device_id)
    assert given == [1, 2, 3]
    assert caught.value.index == 3


@pytest.mark.parametrize(
    "dns",
    [
        ["NE=5\n6", "NE=7"],  # a line end in a DN: another delimiter
        ["NE=5\n6\0", "NE=7"],
        [bytes(range(256)) + b"=1", b"NE=2"],  # every byte occurs: one call a DN
        ["NE=1", b"NE=2", bytearray(b"NE=3")],
    ],
)
def test_dns_holding_any_byte_convert_as_single_calls_do(dns):
    assert pridc.fdns_to_devids(dns, default=None) == singles(pridc.fdn_to_devid, dns, None)


@pytest.mark.parametrize(
    "values, error, item",
    [
        ([1, 2, True], TypeError, "item 2"),
        ([256, False], TypeError, "item 1"),  # 0 found first where it is not aligned
        ([1, 2.0], TypeError, "item 1"),
        ([None], TypeError, "item 0"),
        ([1, -1], OverflowError, "item 1"),
        ([1, 2**32], OverflowError, "item 1"),
    ],
)
def test_a_value_that_is_no_device_id_raises_naming_the_item(values, error, item):
    with pytest.raises(error, match=item):
        pridc.devids_to_fdns(values)


@pytest.mark.parametrize("single", ["NE=1", b"\x01\x02", bytearray(b"\x01"), memoryview(b"\x01")])
@pytest.mark.parametrize("batch, iter_batch, _", DEVID_BATCHES + DN_BATCHES)
def test_a_str_or_bytes_is_no_batch(batch, iter_batch, _, single):
    with pytest.raises(TypeError, match="batch"):
        batch(single)
    with pytest.raises(TypeError, match="batch"):
        iter_batch(single)  # at once, not when the first item is asked for
    if batch in (pridc.fdns_to_devids, pridc.resdns_to_devids):
        with pytest.raises(TypeError, match="batch"):
            batch(single, default=None)


@pytest.mark.parametrize("count", [1, 2, 7])
@pytest.mark.parametrize("batch, iter_batch, _", DEVID_BATCHES)
def test_a_batch_of_the_longest_dns_fills_its_buffer_exactly(batch, iter_batch, _, count):
    longest = 0x80000000
    assert len(pridc.devid_to_fdn(longest)) == _library.DEVID_DN_MAX
    assert batch([longest] * count) == ["NE=-2147483648"] * count
    assert list(iter_batch([1] + [longest] * count, chunk_size=3)) == ["OS=1"] + [
        "NE=-2147483648"
    ] * count


def test_the_index_of_a_failure_counts_from_the_batch_start_after_the_one_call_a_dn_way():
    # The second chunk holds every byte, so it is converted one DN a call.
    every_byte = bytes(range(256))  # its first component, up to the ',', has no '='
    dns = [b"NE=1", b"NE=2", b"NE=3", b"NE=4", every_byte, b"NE=6"]
    given = []
    with pytest.raises(pridc.ConversionError) as caught:
        for device_id in pridc.iter_fdns_to_devids(dns, chunk_size=3):
            given.append(device_id)
    assert given == [1, 2, 3, 4]
    assert (caught.value.index, caught.value.value) == (4, every_byte)


def test_the_chunks_after_one_converted_one_dn_a_call_count_on_from_it():
    every_byte = b"NE=7," + bytes(range(256))  # converts: its first component is NE=7
    dns = [every_byte, b"NE=2", b"NE=3", b"junk", b"NE=5"]
    assert pridc.fdns_to_devids(dns, None) == [7, 2, 3, None, 5]
    given = []
    with pytest.raises(pridc.ConversionError) as caught:
        for device_id in pridc.iter_fdns_to_devids(dns, chunk_size=2):
            given.append(device_id)
    assert given == [7, 2, 3]
    assert (caught.value.index, caught.value.value) == (3, b"junk")


def test_zero_and_one_are_device_ids_and_not_taken_for_bools():
    fdns = pridc.devids_to_fdns([0, 1, 256, 2**32 - 256])
    assert fdns == ["NE=0", "OS=1", "NE=256", "NE=-256"]


def test_a_dn_that_is_not_text_raises_naming_the_item():
    with pytest.raises(TypeError, match="item 1"):
        pridc.fdns_to_devids(["NE=1", 2])


def test_an_endless_iterable_is_converted_as_it_is_read():
    fdns = pridc.iter_devids_to_fdns(itertools.count(), chunk_size=100)
    assert list(itertools.islice(fdns, 3)) == ["NE=0", "OS=1", "NE=2"]
    ids = pridc.iter_fdns_to_devids(f"NE={i}" for i in itertools.count())
    assert list(itertools.islice(ids, 3)) == [0, 1, 2]


@pytest.mark.parametrize("chunk_size", [0, -1, True, 1.5])
def test_a_chunk_size_must_be_a_positive_int(chunk_size):
    with pytest.raises(ValueError):
        pridc.iter_devids_to_fdns([1], chunk_size=chunk_size)
    with pytest.raises(ValueError):
        pridc.iter_fdns_to_devids(["NE=1"], chunk_size=chunk_size)


@pytest.mark.parametrize(
    "iter_batch, largest, item, result",
    [
        (pridc.iter_devids_to_fdns, _library.DEVIDS_COUNT_MAX, 1, "OS=1"),
        (pridc.iter_fdns_to_devids, _library.DNS_COUNT_MAX, "NE=1", 1),
    ],
)
def test_a_chunk_size_whose_sizes_would_wrap_is_refused(iter_batch, largest, item, result):
    # Refused before anything is read, so no gigabytes are needed, and the
    # bound is the library's: where size_t has 32 bits too. The largest is taken.
    with pytest.raises(OverflowError):
        iter_batch([item], chunk_size=largest + 1)
    assert list(iter_batch([item], chunk_size=largest)) == [result]
