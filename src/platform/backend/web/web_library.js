// The run directory's fsync. The files live in the tab's memory, where every
// write is whole at once; a sync is where a save of the program ends (its
// file written, or renamed into place and its directory synced), so it
// tells the page which file or directory changed, and the page writes it on
// to the browser's store behind the program. The program never waits on a
// store that may not answer, and a store that fails leaves it going on.
mergeInto(LibraryManager.library, {
  fd_sync__sig: 'ii',
  fd_sync: function(fd) {
    var stream = SYSCALLS.getStreamFromFD(fd);
    if (stream.path) Module.page.filesChanged(stream.path);
    return 0;
  },
});
