// The run directory's fsync: every save the program makes flushes the file
// and so writes the browser's store through, and the program waits for it
// as it waits for the disk. Only while the page calls into the program as
// the tab goes may nothing wait; the page then stores the files itself.
mergeInto(LibraryManager.library, {
  fd_sync__sig: 'ii',
  fd_sync: function(fd) {
    var stream = SYSCALLS.getStreamFromFD(fd);
    if (Module.page && Module.page.callingIn()) return 0;
    return Asyncify.handleSleep(function(wakeUp) {
      var mount = stream.node.mount;
      if (!mount.type.syncfs) {
        wakeUp(0);
        return;
      }
      mount.type.syncfs(mount, false, function(err) {
        wakeUp(err ? {{{ cDefine('EIO') }}} : 0);
      });
    });
  },
});
