// Registers the site's service worker (sw.js), which keeps the site's files
// for use offline, once the page has loaded.
'use strict';
if ('serviceWorker' in navigator) {
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('sw.js').catch(function () {
      // Without a worker the page works as it is, online.
    });
  });
}
