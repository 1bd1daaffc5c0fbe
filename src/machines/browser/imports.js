// imports.js - tells Emscripten's linker that the module imports these two
// functions from the page (module "env"); their JavaScript is in
// src/page/machine.js.  Emscripten's own runtime is not used.
mergeInto(LibraryManager.library, {
  lumo_idle: function () {},
  lumo_picture: function () {},
});
