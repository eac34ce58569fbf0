// The program's standard streams and key read in the page, linked into the
// web program with --js-library. Standard input (fd 0) is read from the
// page's line discipline, a read waiting for the page without blocking it
// (Asyncify); standard output and error go to the page as they are written,
// prompts without a newline too; the key read waits for the page's next key.
// The page passes its side as the module's settings: readInput(most, done),
// writeOutput(fd, bytes) and readKey(done).
mergeInto(LibraryManager.library, {
  fd_read__deps: ['$Asyncify'],
  fd_read: function (fd, iov, iovcnt, pnum) {
    if (fd !== 0) {
      return 8; // EBADF: the program reads standard input alone
    }
    // The C library reads into several buffers at once (its own and the
    // caller's); the bytes fill them in turn.
    var most = 0;
    for (var i = 0; i < iovcnt; i++) {
      most += HEAP32[(iov + i * 8 + 4) >> 2];
    }
    return Asyncify.handleSleep(function (wakeUp) {
      Module['readInput'](most, function (bytes) {
        var taken = 0;
        for (var j = 0; j < iovcnt && taken < bytes.length; j++) {
          var buffer = HEAP32[(iov + j * 8) >> 2];
          var room = HEAP32[(iov + j * 8 + 4) >> 2];
          var part = bytes.subarray(taken, taken + room);
          HEAPU8.set(part, buffer);
          taken += part.length;
        }
        HEAP32[pnum >> 2] = taken;
        wakeUp(0);
      });
    });
  },
  fd_write: function (fd, iov, iovcnt, pnum) {
    var written = 0;
    for (var i = 0; i < iovcnt; i++) {
      var buffer = HEAP32[(iov + i * 8) >> 2];
      var length = HEAP32[(iov + i * 8 + 4) >> 2];
      Module['writeOutput'](fd, HEAPU8.slice(buffer, buffer + length));
      written += length;
    }
    HEAP32[pnum >> 2] = written;
    return 0;
  },
  fd_close: function (fd) {
    return 0;
  },
  fd_seek: function (fd, offset_low, offset_high, whence, newOffset) {
    return 70; // ESPIPE: a terminal cannot seek
  },
  zadania_read_key__deps: ['$Asyncify'],
  zadania_read_key: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['readKey'](wakeUp);
    });
  },
});
