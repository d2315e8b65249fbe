// The page side of the browser backend, called from C++: dialogs and
// controls as DOM elements, the scroll bars drawn as the program says, the
// frames put into <canvas> elements, and the system menu.
mergeInto(LibraryManager.library, {
  hc_dialog_create: function (handle, below, caption, width, height) {
    Module.hc.dialogCreate(handle, below, UTF8ToString(caption), width, height);
  },
  hc_dialog_show: function (handle) { Module.hc.dialogShow(handle); },
  hc_dialog_destroy: function (handle) { Module.hc.dialogDestroy(handle); },
  hc_dialog_set_caption: function (handle, caption) {
    Module.hc.dialogSetCaption(handle, UTF8ToString(caption));
  },
  hc_control_create: function (dialog, handle, kind, id, x, y, width, height, text, flags) {
    Module.hc.controlCreate(dialog, handle, kind, id, x, y, width, height, UTF8ToString(text), flags);
  },
  hc_control_set_text: function (handle, text) { Module.hc.controlSetText(handle, UTF8ToString(text)); },
  hc_control_set_name: function (handle, name) { Module.hc.controlSetName(handle, UTF8ToString(name)); },
  hc_image_put: function (handle, rgba, width, height) {
    Module.hc.imagePut(handle, HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
  },
  hc_bar_draw: function (handle, minimum, maximum, position, arrow, thumbTop, thumbLength, pressed, inverted) {
    Module.hc.barDraw(handle, minimum, maximum, position, arrow, thumbTop, thumbLength, pressed, inverted);
  },
  hc_focus: function (handle, isBar) { Module.hc.focus(handle, isBar); },
  hc_frame_put: function (dialog, pixels, pixelsWidth, pixelsHeight, x, y, left, top, width, height) {
    Module.hc.framePut(dialog, pixels, pixelsWidth, pixelsHeight, x, y, left, top, width, height);
  },
  hc_menu_show: function (dialog, x, y, items) { Module.hc.menuShow(dialog, x, y, JSON.parse(UTF8ToString(items))); },
  hc_set_icon: function (rgba, width, height) {
    Module.hc.setIcon(HEAPU8.slice(rgba, rgba + width * height * 4), width, height);
  },
  hc_program_ended: function () { Module.hc.programEnded(); },
  hc_page_address: function (relative, out, size) {
    let address = '';
    try {
      address = new URL(UTF8ToString(relative), document.baseURI).href;
    } catch (e) {
      address = '';
    }
    if (lengthBytesUTF8(address) >= size) address = '';
    stringToUTF8(address, out, size);
  },
  hc_now: function () { return performance.now(); },
  hc_wait__deps: ['$Asyncify'],
  hc_wait: function (timeout, handled) {
    return Asyncify.handleSleep(function (wakeUp) { Module.hcWait(timeout, handled, wakeUp); });
  },
});
