"""Lists the host's IPv4 interface addresses through the classic interface
ioctls (not the netlink walk the program uses), one per line:
  addr <ip>         for every up, non-loopback interface
  brd <broadcast>   for every up, non-loopback interface with a broadcast address
Only each interface's primary address is seen this way."""
import fcntl
import socket
import struct

SIOCGIFFLAGS = 0x8913
SIOCGIFADDR = 0x8915
SIOCGIFBRDADDR = 0x8919
IFF_UP = 0x1
IFF_BROADCAST = 0x2
IFF_LOOPBACK = 0x8


def ioctl_addr(sock, request, name):
    req = struct.pack("256s", name.encode()[:15])
    try:
        res = fcntl.ioctl(sock.fileno(), request, req)
    except OSError:
        return None
    return socket.inet_ntoa(res[20:24])


def main():
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    for _, name in socket.if_nameindex():
        req = struct.pack("256s", name.encode()[:15])
        try:
            flags = struct.unpack("H", fcntl.ioctl(sock.fileno(), SIOCGIFFLAGS, req)[16:18])[0]
        except OSError:
            continue
        if not flags & IFF_UP or flags & IFF_LOOPBACK:
            continue
        addr = ioctl_addr(sock, SIOCGIFADDR, name)
        if addr is None:
            continue  # no IPv4 address
        print("addr", addr)
        if flags & IFF_BROADCAST:
            brd = ioctl_addr(sock, SIOCGIFBRDADDR, name)
            if brd and brd != "0.0.0.0":
                print("brd", brd)


if __name__ == "__main__":
    main()
