// Test builds only (HYPERCUBE_TEST_HOOK): the program's module object as the
// page's global `Module`, for the suites and the benchmarks to watch the
// program and time it, and messages posted to the topmost dialog as a test
// or a tool posts them; `senderId` names the control whose handle goes in
// lParam, or null for none. The site as shipped has none of this.
globalThis.Module = Module;
Module.hc.postMessage = function (message, wParam, senderId) {
  Module.hc.post(Module.hc.MESSAGE, message, wParam, senderId === null ? 0 : senderId, senderId === null ? 0 : 1);
};
