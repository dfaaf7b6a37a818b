#!/usr/bin/python3
"""Independent PBKDF2-HMAC-SHA256 for the lock password tests (hashlib).

Usage: pbkdf2_oracle.py PASSWORD SALT_HEX ITERATIONS
Prints the stored form "pbkdf2-sha256$<iterations>$<salt hex>$<32-byte key hex>".
"""
import hashlib
import sys

password, salt_hex, iterations = sys.argv[1], sys.argv[2], int(sys.argv[3])
dk = hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), bytes.fromhex(salt_hex), iterations, 32)
print("pbkdf2-sha256$%d$%s$%s" % (iterations, salt_hex.lower(), dk.hex()))
