#!/usr/bin/python3
"""A file system that holds one file, "image", passed through to a real file,
except that reads touching a byte range fail with EIO: a disk with a block it
cannot give back, for tests of what a program does then. A loop device over
the image makes it a block device.

    failing_image.py BACKING_FILE MOUNT_POINT RANGE_FILE

RANGE_FILE, read at every read, holds "FIRST_BYTE COUNT"; while it is missing
or empty, every read succeeds. Runs in the foreground until unmounted. Every
read and write reaches this program (direct_io): nothing is served from the
kernel's cache of the image.
"""
import errno
import os
import stat
import sys

from fusepy import FUSE, FuseOSError, Operations


class FailingImage(Operations):
    def __init__(self, backing, range_file):
        self.fd = os.open(backing, os.O_RDWR)
        self.range_file = range_file

    def getattr(self, path, fh=None):
        if path == "/":
            return {"st_mode": stat.S_IFDIR | 0o755, "st_nlink": 2}
        if path != "/image":
            raise FuseOSError(errno.ENOENT)
        return {"st_mode": stat.S_IFREG | 0o644, "st_nlink": 1, "st_size": os.fstat(self.fd).st_size}

    def readdir(self, path, fh):
        return [".", "..", "image"]

    def open(self, path, flags):
        if path != "/image":
            raise FuseOSError(errno.ENOENT)
        return 0

    def _fails(self, offset, size):
        try:
            with open(self.range_file) as f:
                first, count = (int(word) for word in f.read().split())
        except (OSError, ValueError):
            return False
        return offset < first + count and first < offset + size

    def read(self, path, size, offset, fh):
        if self._fails(offset, size):
            raise FuseOSError(errno.EIO)
        return os.pread(self.fd, size, offset)

    def write(self, path, data, offset, fh):
        return os.pwrite(self.fd, data, offset)

    def truncate(self, path, length, fh=None):
        os.ftruncate(self.fd, length)

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        os.fsync(self.fd)
        return 0

    def release(self, path, fh):
        return 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    backing, mount_point, range_file = sys.argv[1:]
    FUSE(FailingImage(backing, range_file), mount_point, foreground=True, direct_io=True, nothreads=True)
