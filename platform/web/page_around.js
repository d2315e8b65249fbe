// What the page does around the dialogs, run after page.js: the dialogs scaled
// to fit the screen, the bars' wide touch targets, and the page shown once the
// program has ended, with the button that opens it again. Nothing here is
// program logic; a press still reaches the program as the bar's own press.
(function () {
  'use strict';
  const hc = Module.hc;

  // -- Fitting ------------------------------------------------------------
  // The dialogs keep their size in CSS pixels where they fit (1 x) and grow
  // only by whole steps; where they do not fit, all of them shrink by one
  // factor, aspect kept, so that nothing needs panning. The frame's pixels
  // are enlarged without smoothing, and smoothed only where the picture lands
  // on fewer device pixels than it has, so that no line drops out.
  const MARGIN = 4;

  function desktop() { return document.getElementById('hypercube'); }

  // The box the dialogs cover, in their own (unscaled) CSS pixels.
  function extent(stage) {
    let width = 0, height = 0;
    for (const w of stage.querySelectorAll('.window')) {
      if (w.hidden) continue;
      width = Math.max(width, w.offsetLeft + w.offsetWidth);
      height = Math.max(height, w.offsetTop + w.offsetHeight);
    }
    return [width, height];
  }

  // The scale for dialogs of `width` x `height` in a room of `roomWidth` x
  // `roomHeight` CSS pixels: whole steps where it fits, else the largest that fits.
  function fitScale(width, height, roomWidth, roomHeight) {
    if (width <= 0 || height <= 0) return 1;
    const most = Math.min(roomWidth / width, roomHeight / height);
    return most >= 1 ? Math.floor(most) : Math.max(most, 0.05);
  }
  hc.fitScale = fitScale;

  function fit() {
    const stage = desktop();
    if (!stage) return;
    const [width, height] = extent(stage);
    if (width === 0) return;
    const root = document.documentElement;
    const header = document.querySelector('body > header');
    // The viewport's size and the header's place come in the viewport's
    // pixels; under a CSS zoom of the page those are not the dialogs' own.
    const rect = header ? header.getBoundingClientRect() : null;
    const zoom = rect && header.offsetWidth > 0 ? rect.width / header.offsetWidth : 1;
    const top = rect ? rect.bottom + window.scrollY : 0;
    const scale = fitScale(width, height, (root.clientWidth - 2 * MARGIN) / zoom,
                           (root.clientHeight - top - 2 * MARGIN) / zoom);
    stage.style.transform = scale === 1 ? '' : 'scale(' + scale + ')';
    const holder = stage.parentElement;
    holder.style.width = Math.ceil(width * scale) + 'px';
    holder.style.height = Math.ceil(height * scale) + 'px';
    // 400 CSS pixels of picture on 400 * scale * devicePixelRatio device pixels.
    const smooth = scale * window.devicePixelRatio < 1;
    stage.classList.toggle('smooth', smooth);
    hc.scale = scale;
  }
  hc.fit = fit;

  // A dialog that opens or closes changes what there is to fit; so do the
  // viewport's size and the browser's zoom (a resize). A pinch zoom changes
  // neither: the layout viewport stays, and the page is only magnified.
  // Only the dialogs themselves are watched, not what is inside them, so that
  // a frame or a bar drawn costs nothing here.
  const windowObserver = new MutationObserver(fit);
  const stageObserver = new MutationObserver(function (records) {
    for (const record of records) {
      for (const node of record.addedNodes) {
        if (node.classList && node.classList.contains('window')) {
          windowObserver.observe(node, {attributes: true, attributeFilter: ['hidden', 'style']});
        }
      }
    }
    fit();
  });
  function watch() {
    const stage = desktop();
    if (!stage) return;
    stageObserver.observe(stage, {childList: true});
    // The title line spans the page: its size follows the viewport's and a
    // CSS zoom of the page, which fires no resize.
    const header = document.querySelector('body > header');
    if (header && window.ResizeObserver) new ResizeObserver(fit).observe(header);
    fit();
  }
  window.addEventListener('resize', fit);
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', watch);
  } else {
    watch();
  }

  // -- Touch targets ------------------------------------------------------
  // A finger covers more than a bar is wide. A touch in a dialog that lands on
  // no control of its own is its bar's when it falls in the bar's column,
  // which reaches half-way to the next bar of the row (as far on the outer
  // side of the row's end bars), from the bar's top to its bottom: the arrows
  // answer across the column at each end.
  function barRows(client) {
    const rows = new Map();
    for (const bar of client.querySelectorAll(':scope > .scrollbar')) {
      if (bar.hidden || bar.classList.contains('disabled')) continue;
      const key = bar.offsetTop + ',' + bar.offsetHeight;
      if (!rows.has(key)) rows.set(key, []);
      rows.get(key).push(bar);
    }
    return Array.from(rows.values(), function (row) {
      return row.sort(function (a, b) { return a.offsetLeft - b.offsetLeft; });
    });
  }

  // The bar whose column holds the point (x, y) in the client's own pixels.
  function barAt(client, x, y) {
    for (const row of barRows(client)) {
      const top = row[0].offsetTop, bottom = top + row[0].offsetHeight;
      if (y < top || y >= bottom) continue;
      const centres = row.map(function (b) { return b.offsetLeft + b.offsetWidth / 2; });
      // A bar alone in its row reaches as far as a bar's width each side.
      const pitch = row.length > 1 ? (centres[row.length - 1] - centres[0]) / (row.length - 1) : 2 * row[0].offsetWidth;
      for (let i = 0; i < row.length; i++) {
        const left = i > 0 ? (centres[i - 1] + centres[i]) / 2 : centres[i] - pitch / 2;
        const right = i + 1 < row.length ? (centres[i] + centres[i + 1]) / 2 : centres[i] + pitch / 2;
        if (x >= left && x < right) return row[i];
      }
    }
    return null;
  }
  hc.barAt = barAt;

  document.addEventListener('pointerdown', function (ev) {
    if (ev.pointerType !== 'touch' || !ev.isPrimary) return;
    const client = ev.target.closest ? ev.target.closest('.window:not([inert]) .client') : null;
    if (!client || ev.target.closest('.push, .scrollbar, .menu')) return;
    const rect = client.getBoundingClientRect();
    const sx = rect.width > 0 ? client.offsetWidth / rect.width : 1;
    const sy = rect.height > 0 ? client.offsetHeight / rect.height : 1;
    const bar = barAt(client, (ev.clientX - rect.left) * sx, (ev.clientY - rect.top) * sy);
    if (!bar || !bar.hcPress) return;
    ev.preventDefault();
    bar.hcPress(ev);
  }, true);

  // -- The end of the program ----------------------------------------------
  // Once the program has ended ("Cerrar", Esc, the close box, Alt+F4), the
  // page says so where the dialog was, with a button that opens it again.
  function ended() {
    const panel = document.getElementById('ended');
    if (!panel) return;
    panel.hidden = false;
    const stage = desktop();
    if (stage) stage.parentElement.hidden = true;
    const again = document.getElementById('reopen');
    if (again) again.focus({preventScroll: true});
  }
  hc.onEnded = ended;

  function reopen() {
    const panel = document.getElementById('ended');
    if (panel) panel.hidden = true;
    const stage = desktop();
    if (stage) stage.parentElement.hidden = false;
    hc.restart();
  }

  function bindReopen() {
    const again = document.getElementById('reopen');
    if (again) again.addEventListener('click', function (ev) { ev.preventDefault(); reopen(); });
  }
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', bindReopen);
  } else {
    bindReopen();
  }
})();
