// The page glue of the browser backend, run before the program starts: the
// event listeners that post to the program's message queue, the wait that
// suspends the program until an event comes, and the DOM the dialogs are made
// of. No program logic runs here; every gesture becomes an event.
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  'use strict';

  // Event kinds, as in platform/web/web_backend.h.
  const CLICK = 1, BAR_DOWN = 2, BAR_MOVE = 3, BAR_UP = 4, KEY_DOWN = 5, KEY_UP = 6;
  const CONTEXT_MENU = 7, MENU_CHOICE = 8, CLOSE = 9, FOCUS = 10, MESSAGE = 11, WHEEL = 12;
  const CANCEL = 13;
  // Control kinds and flags, as in framework_web.cpp.
  const PUSH = 1, GROUP = 2, STATIC = 3, IMAGE = 4, BAR = 5;
  const VISIBLE = 1, ENABLED = 2, DEFAULT = 4;
  const PART_CLASSES = ['', 'up', 'page-up', 'thumb', 'page-down', 'down'];

  // Keys the dialogs take, as virtual-key codes.
  const KEYS = {
    Tab: 9, Enter: 13, Escape: 27, ' ': 32, PageUp: 33, PageDown: 34, End: 35, Home: 36,
    ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, ContextMenu: 93, F4: 115, F10: 121,
  };

  const windows = new Map();   // handle -> {element, client, frames}
  const controls = new Map();  // handle -> element
  let wake = null;
  let menu = null;             // the open system menu: {dialog, element, overlay}
  let running = true;

  const hc = {
    posted: 0,
    handled: 0,
    waiting: false,
    firstFrameAt: null,
    frames: 0,
    lastFrameAt: null,
  };
  Module.hc = hc;

  function post(kind, a, b, c, d) {
    if (!running || !Module._hc_post) return;
    // A full queue refuses the event, as Win32 refuses a post to a full queue.
    if (!Module._hc_post(kind, a, b || 0, c || 0, d || 0, performance.now())) {
      hc.refused = (hc.refused || 0) + 1;
      return;
    }
    hc.posted++;
    if (wake) {
      const resume = wake;
      wake = null;
      resume();
    }
  }
  // For the page's other scripts (page_around.js, and test_hook.js in test
  // builds); none of them is reachable from outside the program's script.
  hc.post = post;
  hc.MESSAGE = MESSAGE;
  // True when the program has taken every posted event and waits for more.
  hc.idle = function () { return !running || (hc.waiting && hc.handled === hc.posted); };

  Module.hcWait = function (timeout, handled, wakeUp) {
    hc.handled = handled;
    hc.waiting = true;
    let timer = null;
    const done = function () {
      if (timer !== null) clearTimeout(timer);
      hc.waiting = false;
      // The program goes on once the callback that woke it has returned.
      queueMicrotask(wakeUp);
    };
    wake = done;
    if (timeout >= 0) {
      timer = setTimeout(function () {
        if (wake === done) {
          wake = null;
          done();
        }
      }, timeout);
    }
  };

  // The dialog font's space is a third of an em, wider than this font's; shown
  // as U+2004, texts laid out with spaces keep their places.
  function shown(text) { return text.replace(/ /g, '\u2004'); }
  // A static text wraps at spaces and line feeds only, as Win32's does: its spaces
  // stay U+0020 (widened by the style sheet) so that those at a break hang past
  // the edge instead of pushing the word that fits to the next line. Each "-"
  // and "/" sits in an element of its own whose generated content, a word
  // joiner, keeps the browser from breaking after it; generated content is
  // neither selected nor copied, so the text copied is the program's own.
  function setStaticText(element, text) {
    element.textContent = '';
    for (const piece of text.split(/([-\/])/)) {
      if (piece === '-' || piece === '/') {
        el('span', 'nobreak', element).textContent = piece;
      } else if (piece) {
        element.appendChild(document.createTextNode(piece));
      }
    }
  }
  function stripMnemonic(text) { return text.replace(/&(&?)/g, '$1'); }
  function desktop() { return document.getElementById('hypercube') || document.body; }
  function el(tag, className, parent) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (parent) parent.appendChild(e);
    return e;
  }
  // A pointer position in an element's own pixels, whatever the page's zoom.
  function localPoint(element, event) {
    const rect = element.getBoundingClientRect();
    const sx = rect.width > 0 ? element.offsetWidth / rect.width : 1;
    const sy = rect.height > 0 ? element.offsetHeight / rect.height : 1;
    return [Math.floor((event.clientX - rect.left) * sx), Math.floor((event.clientY - rect.top) * sy)];
  }

  hc.dialogCreate = function (handle, below, caption, width, height) {
    const element = el('div', 'window');
    element.setAttribute('role', 'dialog');
    element.setAttribute('aria-modal', 'true');
    element.setAttribute('aria-label', caption);
    element.dataset.handle = handle;
    element.hidden = true;
    const bar = el('div', 'titlebar', element);
    const title = el('span', 'caption', bar);
    title.textContent = caption;
    const close = el('button', 'close', bar);
    close.type = 'button';
    close.tabIndex = -1;
    close.setAttribute('aria-label', 'Cerrar');
    close.textContent = '\u00d7';
    close.addEventListener('click', function (e) { e.preventDefault(); post(CLOSE, handle); });
    const client = el('div', 'client', element);
    client.style.width = width + 'px';
    client.style.height = height + 'px';
    client.addEventListener('contextmenu', function (e) {
      e.preventDefault();
      // As on Linux: a right click (or a long press) in the dialog's free
      // area, the picture included, opens the system menu.
      if (e.target.closest('.push, .scrollbar')) return;
      const p = localPoint(client, e);
      post(CONTEXT_MENU, handle, p[0], p[1]);
    });
    const owner = windows.get(below);
    if (owner) {
      owner.element.inert = true;
      owner.element.classList.add('inactive');
      element.classList.add('modal');
    }
    desktop().appendChild(element);
    windows.set(handle, {element: element, client: client, title: title, frames: new Map(), below: below});
  };

  hc.dialogShow = function (handle) {
    const w = windows.get(handle);
    if (!w) return;
    w.element.hidden = false;
    const owner = windows.get(w.below);
    if (owner) {
      // Centred over the owner's client area, as the Qt build places it.
      const o = owner.client;
      const left = o.offsetLeft + owner.element.offsetLeft + (o.offsetWidth - w.element.offsetWidth) / 2;
      const top = o.offsetTop + owner.element.offsetTop + (o.offsetHeight - w.element.offsetHeight) / 2;
      w.element.style.left = Math.max(0, Math.round(left)) + 'px';
      w.element.style.top = Math.max(0, Math.round(top)) + 'px';
    }
  };

  hc.dialogDestroy = function (handle) {
    const w = windows.get(handle);
    if (!w) return;
    if (menu && menu.dialog === handle) closeMenu();
    controls.forEach(function (e, h) { if (w.element.contains(e)) controls.delete(h); });
    w.element.remove();
    windows.delete(handle);
    const owner = windows.get(w.below);
    if (owner) {
      owner.element.inert = false;
      owner.element.classList.remove('inactive');
    }
  };

  hc.dialogSetCaption = function (handle, caption) {
    const w = windows.get(handle);
    if (!w) return;
    w.title.textContent = caption;
    w.element.setAttribute('aria-label', caption);
  };

  hc.controlCreate = function (dialog, handle, kind, id, x, y, width, height, text, flags) {
    const w = windows.get(dialog);
    if (!w) return;
    let e;
    if (kind === PUSH) {
      e = el('button', 'push');
      e.type = 'button';
      e.tabIndex = -1;
      e.textContent = stripMnemonic(text);
      if (flags & DEFAULT) e.classList.add('default');
      e.addEventListener('pointerdown', function () { post(FOCUS, handle); });
      e.addEventListener('click', function (ev) {
        ev.preventDefault();
        // Keys reach the program as keys; only a pointer's click is a click here.
        if (ev.detail > 0 || ev.pointerType) post(CLICK, handle);
      });
    } else if (kind === GROUP) {
      e = el('div', 'group');
      e.tabIndex = -1;
      e.setAttribute('role', 'group');
      e.setAttribute('aria-label', text);
      el('span', 'legend', e).textContent = shown(stripMnemonic(text));
    } else if (kind === STATIC) {
      e = el('div', 'static');
      e.tabIndex = -1;
      setStaticText(e, text);
      e.dataset.text = text;
    } else if (kind === IMAGE) {
      e = el('canvas', 'image');
      e.tabIndex = -1;
      e.setAttribute('role', 'img');
    } else if (kind === BAR) {
      e = el('div', 'scrollbar');
      e.setAttribute('role', 'scrollbar');
      e.setAttribute('aria-orientation', 'vertical');
      e.tabIndex = -1;
      el('div', 'arrow up', e);
      el('div', 'thumb', e);
      el('div', 'arrow down', e);
      // A finger's press anywhere in the bar's column is the bar's (see
      // page_around.js): for a touch, the point stays within the bar's width
      // for the whole gesture, so a held arrow keeps repeating under a finger
      // that lies beside it.
      const barPoint = function (ev) {
        const p = localPoint(e, ev);
        if (ev.pointerType === 'touch') p[0] = Math.min(Math.max(p[0], 0), e.offsetWidth - 1);
        return p;
      };
      e.hcPress = function (ev) {
        e.setPointerCapture(ev.pointerId);
        const p = barPoint(ev);
        post(BAR_DOWN, handle, p[0], p[1]);
      };
      e.addEventListener('pointerdown', function (ev) {
        if (ev.pointerType === 'mouse' && ev.button !== 0) return;
        ev.preventDefault();
        e.hcPress(ev);
      });
      e.addEventListener('pointermove', function (ev) {
        if (!e.hasPointerCapture(ev.pointerId)) return;
        const p = barPoint(ev);
        post(BAR_MOVE, handle, p[0], p[1]);
      });
      const release = function (ev) {
        if (!e.hasPointerCapture(ev.pointerId)) return;
        e.releasePointerCapture(ev.pointerId);
        post(BAR_UP, handle);
      };
      e.addEventListener('pointerup', release);
      e.addEventListener('pointercancel', release);
      e.addEventListener('lostpointercapture', function () { post(BAR_UP, handle); });
      e.addEventListener('wheel', function (ev) {
        ev.preventDefault();
        // As the page gives it; the program sums it into whole notches.
        if (ev.deltaY !== 0) post(WHEEL, handle, ev.deltaY, ev.deltaMode);
      }, {passive: false});
    } else {
      e = el('div', 'other');
    }
    e.dataset.handle = handle;
    if (id >= 0) e.dataset.id = id;
    e.style.left = x + 'px';
    e.style.top = y + 'px';
    e.style.width = width + 'px';
    e.style.height = height + 'px';
    e.hidden = (flags & VISIBLE) === 0;
    if ((flags & ENABLED) === 0) {
      e.classList.add('disabled');
      if (kind === PUSH) e.disabled = true;
    }
    w.client.appendChild(e);
    controls.set(handle, e);
  };

  hc.controlSetText = function (handle, text) {
    const e = controls.get(handle);
    if (!e) return;
    if (e.classList.contains('static')) {
      setStaticText(e, text);
      e.dataset.text = text;
    } else if (e.classList.contains('group')) {
      e.firstChild.textContent = shown(stripMnemonic(text));
      e.setAttribute('aria-label', text);
    } else {
      e.textContent = stripMnemonic(text);
    }
  };

  hc.controlSetName = function (handle, name) {
    const e = controls.get(handle);
    if (e) e.setAttribute('aria-label', name);
  };

  hc.imagePut = function (handle, rgba, width, height) {
    const e = controls.get(handle);
    if (!e) return;
    e.width = width;
    e.height = height;
    e.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
  };

  hc.barDraw = function (handle, minimum, maximum, position, arrow, thumbTop, thumbLength, pressed, inverted) {
    const e = controls.get(handle);
    if (!e) return;
    e.setAttribute('aria-valuemin', minimum);
    e.setAttribute('aria-valuemax', maximum);
    e.setAttribute('aria-valuenow', position);
    const up = e.children[0], thumb = e.children[1], down = e.children[2];
    up.style.height = arrow + 'px';
    down.style.height = arrow + 'px';
    thumb.style.top = thumbTop + 'px';
    thumb.style.height = thumbLength + 'px';
    thumb.hidden = maximum <= minimum;
    thumb.classList.toggle('inverted', inverted !== 0);
    e.dataset.pressed = PART_CLASSES[pressed] || '';
  };

  hc.focus = function (handle, isBar) {
    const e = controls.get(handle);
    if (!e) return;
    for (const other of document.querySelectorAll('.focused')) other.classList.remove('focused');
    e.classList.add('focused');
    e.focus({preventScroll: true});
  };

  // The pixels (bytes R, G, B, A) of a picture in the program's memory, by
  // address: made once, since the memory never moves, and reused for every frame.
  const images = new Map();
  function imageAt(address, width, height) {
    let image = images.get(address);
    if (!image || image.data.buffer !== HEAPU8.buffer || image.width !== width || image.height !== height) {
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, address, width * height * 4), width, height);
      images.set(address, image);
    }
    return image;
  }

  // The rectangle (x, y, width, height) of a picture of the program's goes into
  // the <canvas> that covers the client area's rectangle (left, top, width, height).
  hc.framePut = function (dialog, pixels, pixelsWidth, pixelsHeight, x, y, left, top, width, height) {
    const w = windows.get(dialog);
    if (!w) return;
    const key = left + ',' + top + ',' + width + ',' + height;
    let canvas = w.frames.get(key);
    if (!canvas) {
      canvas = el('canvas', 'frame', w.client);
      canvas.width = width;
      canvas.height = height;
      canvas.style.left = left + 'px';
      canvas.style.top = top + 'px';
      canvas.style.width = width + 'px';
      canvas.style.height = height + 'px';
      // The picture takes the dialog's caption for its name, as in the Qt build.
      canvas.setAttribute('role', 'img');
      canvas.setAttribute('aria-label', w.element.getAttribute('aria-label'));
      // An opaque canvas: the frame has no transparent pixel.
      canvas.hcContext = canvas.getContext('2d', {alpha: false});
      w.frames.set(key, canvas);
    }
    canvas.hcContext.putImageData(imageAt(pixels, pixelsWidth, pixelsHeight), -x, -y, x, y, width, height);
    hc.frames++;
    hc.lastFrameAt = performance.now();
    if (hc.firstFrameAt === null) hc.firstFrameAt = hc.lastFrameAt;
  };

  function closeMenu() {
    if (!menu) return;
    menu.overlay.remove();
    menu.element.remove();
    menu = null;
  }
  function choose(command) {
    if (!menu) return;
    const dialog = menu.dialog;
    closeMenu();
    post(MENU_CHOICE, dialog, command);
  }

  hc.menuShow = function (dialog, x, y, items) {
    const w = windows.get(dialog);
    if (!w) {
      post(MENU_CHOICE, dialog, 0);
      return;
    }
    closeMenu();
    const overlay = el('div', 'menu-overlay', document.body);
    overlay.addEventListener('pointerdown', function (e) { e.preventDefault(); choose(0); });
    overlay.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    const element = el('div', 'menu', w.client);
    element.setAttribute('role', 'menu');
    element.style.left = x + 'px';
    element.style.top = y + 'px';
    element.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    for (const item of items) {
      if (item === null) {
        el('div', 'separator', element).setAttribute('role', 'separator');
        continue;
      }
      const command = item[0];
      const parts = item[1].split('\t');
      const label = parts[0], accel = parts[1];
      const entry = el('div', 'item', element);
      entry.setAttribute('role', 'menuitem');
      entry.tabIndex = -1;
      entry.dataset.command = command;
      const mnemonic = /&([^&])/.exec(label);
      if (mnemonic) entry.dataset.mnemonic = mnemonic[1].toLowerCase();
      el('span', 'label', entry).textContent = stripMnemonic(label);
      if (accel) el('span', 'accel', entry).textContent = accel;
      entry.addEventListener('click', function (e) { e.preventDefault(); choose(command); });
      entry.addEventListener('pointerenter', function () { entry.focus({preventScroll: true}); });
    }
    menu = {dialog: dialog, element: element, overlay: overlay};
    const first = element.querySelector('.item');
    if (first) first.focus({preventScroll: true});
  };

  function menuKey(e) {
    const items = Array.from(menu.element.querySelectorAll('.item'));
    const at = items.indexOf(document.activeElement);
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      const step = e.key === 'ArrowDown' ? 1 : items.length - 1;
      items[((at < 0 ? -1 : at) + step + items.length) % items.length].focus({preventScroll: true});
    } else if (e.key === 'Enter' || e.key === ' ') {
      if (at >= 0) choose(Number(items[at].dataset.command));
    } else if (e.key === 'Escape' || e.key === 'Tab') {
      choose(0);
    } else {
      const match = items.find(function (i) { return i.dataset.mnemonic === e.key.toLowerCase(); });
      if (match) choose(Number(match.dataset.command));
    }
  }

  function keyEvent(kind, e) {
    if (!running || windows.size === 0) return;
    if (menu) {
      e.preventDefault();
      if (kind === KEY_DOWN) menuKey(e);
      return;
    }
    const key = KEYS[e.key];
    if (key === undefined || e.ctrlKey || e.metaKey) return;
    e.preventDefault();
    const modifiers = (e.shiftKey ? 1 : 0) | (e.altKey ? 4 : 0);
    post(kind, key, modifiers, e.repeat ? 1 : 0);
  }
  // Another tab, another window or a hidden page takes the input: what the
  // pointer or a key held on a bar ends there.
  window.addEventListener('blur', function () { if (windows.size > 0) post(CANCEL, 0); });
  document.addEventListener('visibilitychange', function () {
    if (document.hidden && windows.size > 0) post(CANCEL, 0);
  });
  window.addEventListener('keydown', function (e) { keyEvent(KEY_DOWN, e); }, true);
  window.addEventListener('keyup', function (e) { keyEvent(KEY_UP, e); }, true);

  // The page's icon is the site's favicon, drawn by the same generator as the
  // program's icon; a picture made here would be a data: address, which the
  // page's Content-Security-Policy refuses.
  hc.setIcon = function () {};

  hc.programEnded = function () {
    running = false;
    closeMenu();
    for (const w of windows.values()) w.element.remove();
    windows.clear();
    controls.clear();
    hc.ended = true;
    if (hc.onEnded) hc.onEnded();
  };

  // The program again from its start, in this page: what it loaded is still
  // here, so nothing is fetched.
  hc.restart = function () {
    if (running) return;
    running = true;
    hc.ended = false;
    Module._hc_restart();
  };
})();
