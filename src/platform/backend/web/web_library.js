// The run directory's fsync. The files live in the tab's memory, where every
// write is whole at once; the page writes them on to the browser's store
// behind the program (page.js), so the program never waits on a store that
// may not answer, and a store that fails leaves it going on as it was.
mergeInto(LibraryManager.library, {
  fd_sync__sig: 'ii',
  fd_sync: function(fd) {
    SYSCALLS.getStreamFromFD(fd);
    return 0;
  },
});
