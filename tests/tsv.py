"""What the tests of the report's other forms share: a field of -t read back."""


def champ_tsv(octets):
    """A field of -t, its escapes read back."""
    sortie = bytearray()
    i = 0
    while i < len(octets):
        if octets[i:i + 1] == b"\\" and i + 1 < len(octets):
            sortie += {b"t": b"\t", b"n": b"\n", b"r": b"\r", b"\\": b"\\"}[octets[i + 1:i + 2]]
            i += 2
        else:
            sortie += octets[i:i + 1]
            i += 1
    return bytes(sortie)
