// Files as the Node.js build of the renderer opens them (NODERAWFS: the real
// file system through Node's fs). Emscripten's layer reads and writes every
// file it opens at an offset it keeps itself, which a FIFO, a pipe or a
// terminal refuses ("Invalid seek"): such a file is read and written in
// order instead, as the C library would. And the layer cuts each part of a
// name to 255 characters before it opens the file, so that a name too long
// for the file system would open another, shorter one (a temporary the
// rename could then neither move nor remove): such a name is refused, as the
// system refuses it.
Module['preRun'] = (Module['preRun'] || []).concat(function () {
  var nodeFs = require('fs');
  var open = FS.open;
  FS.open = function (path, flags, mode, suggestFD) {
    if (typeof path == 'string' && path.split('/').some(function (part) {
      return Buffer.byteLength(part) > 255;
    })) {
      throw new FS.ErrnoError(ERRNO_CODES.ENAMETOOLONG);
    }
    var stream = open.apply(this, arguments);
    if (stream && stream.nfd !== undefined && !stream.stream_ops &&
        !nodeFs.fstatSync(stream.nfd).isFile()) {
      stream.seekable = false;
    }
    return stream;
  };
});
