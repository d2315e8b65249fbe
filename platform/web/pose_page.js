// The pose around the dialog, never inside it: the page's address holds the
// viewer's pose after every event (a link opens the viewer in it), and a line
// of two buttons below the dialog saves the current frame as a PNG ("Guardar
// imagen") and copies the address ("Copiar enlace"), with a field to copy it
// from by hand where the clipboard cannot be used.
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  'use strict';

  let tools = null;

  function toolbar() {
    if (tools) return tools;
    const line = document.createElement('div');
    line.id = 'pose-tools';
    line.className = 'pose-tools';
    const save = document.createElement('button');
    save.type = 'button';
    save.className = 'pose-save';
    save.textContent = 'Guardar imagen';
    save.addEventListener('click', saveImage);
    const copy = document.createElement('button');
    copy.type = 'button';
    copy.className = 'pose-copy';
    copy.textContent = 'Copiar enlace';
    copy.addEventListener('click', copyLink);
    const field = document.createElement('input');
    field.type = 'text';
    field.readOnly = true;
    field.className = 'pose-address';
    field.setAttribute('aria-label', 'Enlace a esta posición');
    field.hidden = true;
    const status = document.createElement('p');
    status.id = 'pose-status';
    status.className = 'pose-status';
    status.setAttribute('role', 'status');
    status.hidden = true;
    line.append(save, copy, field, status);
    // The page keeps a place for it in its title line; the dialog itself is
    // scaled to fit what is left of the viewport.
    const slot = document.getElementById('acciones');
    const main = document.getElementById('hypercube');
    if (slot) {
      slot.appendChild(line);
    } else if (main && main.parentNode) {
      main.parentNode.insertBefore(line, main.nextSibling);
    } else {
      document.body.appendChild(line);
    }
    tools = {line: line, field: field, status: status};
    return tools;
  }

  function say(text) {
    const t = toolbar();
    t.status.textContent = text;
    delete t.status.dataset.reason;
    t.status.hidden = false;
  }

  function saveImage() {
    const address = Module._hc_pose_png ? Module._hc_pose_png() : 0;
    if (!address) {
      say('Todavía no hay imagen que guardar.');
      return;
    }
    const bytes = HEAPU8.slice(address, address + Module._hc_pose_png_size());
    const url = URL.createObjectURL(new Blob([bytes], {type: 'image/png'}));
    const a = document.createElement('a');
    a.href = url;
    a.download = 'hipercubo.png';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  }

  // Where the clipboard cannot be used (no permission, an insecure page), the
  // address is shown selected in a field, to copy by hand.
  function showAddress() {
    flush();
    const t = toolbar();
    t.field.value = location.href;
    t.field.hidden = false;
    t.field.focus({preventScroll: true});
    t.field.select();
    say('No se pudo copiar: el enlace está seleccionado en el campo; cópielo con Ctrl+C.');
  }

  function copyLink() {
    flush();
    const address = location.href;
    if (!navigator.clipboard || !navigator.clipboard.writeText) {
      showAddress();
      return;
    }
    navigator.clipboard.writeText(address).then(function () {
      toolbar().field.hidden = true;
      say('Enlace copiado.');
    }, showAddress);
  }

  Module.hcPose = {
    fragment: function () { return location.hash.replace(/^#/, ''); },
    // The reason, in the codec's English words, is kept on the line for
    // whoever inspects the page; the page shows only its Spanish line.
    refused: function (why) {
      say('La dirección no describe una posición de este visor; el visor se abre en la ' +
          'posición inicial.');
      toolbar().status.dataset.reason = why;
    },
    keep: keep,
  };

  // The address is replaced, not pushed, so that the history does not fill
  // with every step; and at most once per interval, since the browser stops
  // honouring a page that rewrites its address hundreds of times in seconds
  // (a thumb drag would). The last pose of a burst is written when the
  // interval ends, and at once before the address is copied or the page left.
  const kInterval = 100;
  let pending = null;
  let written = -Infinity;
  let timer = null;
  function flush() {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    if (pending === null) return;
    history.replaceState(null, '', '#' + pending);
    pending = null;
    written = performance.now();
  }
  function keep(pose) {
    pending = pose;
    const wait = written + kInterval - performance.now();
    if (wait <= 0) {
      flush();
    } else if (timer === null) {
      timer = setTimeout(flush, wait);
    }
  }
  window.addEventListener('pagehide', flush);

  // A pose typed into the address bar of the open page opens it anew.
  window.addEventListener('hashchange', function () { location.reload(); });

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', toolbar);
  } else {
    toolbar();
  }
})();
