// Registers the site's service worker (sw.js), which keeps the site's files
// for use offline (the viewer's at once, the Laboratorio's when that page is
// first opened), once the page has loaded, and asks the server each time
// whether a new release is out (which then waits until no page of this one
// is open; see sw.js).
'use strict';
if ('serviceWorker' in navigator) {
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('sw.js').then(function (registration) {
      // Offline, or with the server gone, there is nothing new to find.
      return registration.update().catch(function () {});
    }).catch(function () {
      // Without a worker the page works as it is, online.
    });
  });
}
