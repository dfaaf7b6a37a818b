"""Independent reading of the service page's files with Python's codecs.

  service_oracle.py log FILE        -> "bom"/"nobom", then each CR LF line of
                                       the UTF-16LE log as UTF-8, one a line
  service_oracle.py recording TEXT  -> hex of the recording line of TEXT:
                                       Windows-1250 bytes, backslash, "n", CR LF
"""
import codecs
import sys


def log(path):
    data = open(path, 'rb').read()
    out = sys.stdout.buffer
    out.write(b'bom\n' if data.startswith(codecs.BOM_UTF16_LE) else b'nobom\n')
    text = codecs.decode(data, 'utf-16-le')  # strict: a broken unit fails here
    if text and not text.endswith('\r\n'):
        sys.exit('log does not end with CR LF')
    for record in text.split('\r\n')[:-1]:
        out.write(record.encode('utf-8') + b'\n')


def recording(text):
    line = codecs.encode(text, 'cp1250', 'replace') + b'\\n\r\n'
    print(line.hex())


if __name__ == '__main__':
    if sys.argv[1] == 'log':
        log(sys.argv[2])
    else:
        recording(sys.argv[2])
