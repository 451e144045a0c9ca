"""A host with no Qt of its own: lays out the record with ctypes and calls the entry.

The entry then runs its own event loop until the editor window closes."""
import ctypes
import struct
import sys

keep = []


def host_string(text):
    """Length count, characters, 0 byte; returns the address of the first character."""
    if not text:
        return None
    data = text.encode("utf-8")
    block = ctypes.create_string_buffer(struct.pack("<i", len(data)) + data + b"\0")
    keep.append(block)
    return ctypes.addressof(block) + 4


class TRunMemoParams(ctypes.Structure):
    _fields_ = [
        ("ReturnAddress", ctypes.c_void_p * 5),
        ("Address", ctypes.c_void_p * 5),
        ("Reserved", ctypes.c_void_p * 5),
        ("StartMode", ctypes.c_uint8),
        ("StartText", ctypes.c_void_p),
    ]


def main(library_path):
    library = ctypes.CDLL(library_path)
    params = TRunMemoParams()
    for i, line in enumerate(["Harbour View Stationers", "14 Quay Street", "Galway"]):
        params.ReturnAddress[i] = host_string(line)
    for i, line in enumerate(["Dr. Aoife Kelly", "University Road", "Cork"]):
        params.Address[i] = host_string(line)
    params.StartMode = 0
    params.StartText = host_string("a.kelly@example.net")
    library.RunMemoStandard(ctypes.byref(params))
    print("entry returned after the editor closed", flush=True)


if __name__ == "__main__":
    main(sys.argv[1])
