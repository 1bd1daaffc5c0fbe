// screen.js - the page's picture: one canvas over the whole window, drawn
// for exactly its device pixels, so that the browser shows it pixel for
// pixel and stretches nothing.
//
//   const screen = LumoScreen.open(canvas, { backend: 'auto', onSize() {...} });
//   screen.width, screen.height    the canvas's device pixels
//   screen.draw(machine, picture)  true once the picture is on the canvas
//                                  as it stays (false while the flash-
//                                  softening filter still moves toward it)
//   screen.backend                 '2d' or 'webgl'
//   screen.ready(machine)          makes a machine that will draw later (a
//                                  seek's spare) ready to draw at once
//
// Size.  A ResizeObserver reports the canvas's device-pixel content box
// where the browser has it (Chromium, Firefox): the exact device pixels the
// canvas covers at any size and ratio, fractional ratios included.  Where
// it has not (Safari), or where it plainly is not in device pixels (under
// Chromium's device emulation), the content box times devicePixelRatio,
// rounded:
// the canvas starts at the window's corner and spans it, so its device
// pixels are the window's CSS size times the ratio, rounded, as the browser
// snaps it; a change of ratio alone (zoom, another monitor) is watched with
// a resolution query then.  The picture is the machine's sharp scaler's at
// that size: the 4:3 frame letterboxed in black, the same pixels as the
// program's --shot and --size.  A size past the scaler's 7680 x 4320 (no
// screen yet) is drawn at the largest size within it and stretched.
//
// Drawing, two ways to the same pixels:
//   '2d'     the module scales the picture (only the rows that changed) and
//            they are put on a 2D canvas: everything on the CPU.
//   'webgl'  the module renders the 720 x 400 frame, only its changed rows
//            are uploaded, and the GPU scales it in two passes with the
//            scaler's own weights and integer arithmetic (across into a
//            texture, then down onto the canvas): each channel is (128 +
//            the sum of value times weight) >> 8, as the scaler computes it.
// 'auto' takes WebGL 2 only where the browser runs it on a GPU (it refuses
// a context with a major performance caveat, such as a software
// rasteriser, where the CPU's scaler is cheaper), the 2D canvas otherwise;
// a WebGL context that is lost or cannot do a size gives way to the 2D
// canvas on a fresh canvas element.
'use strict';

const LumoScreen = (() => {
  const MaxWidth = 7680;   // the scaler's largest output
  const MaxHeight = 4320;

  // --- Size ------------------------------------------------------------------

  // Calls onSize(width, height) with the canvas's device pixels now and at
  // every change; the returned function stops watching.
  function watchSize(canvas, onSize) {
    const ratio = () => window.devicePixelRatio || 1;
    let seen = '';
    const report = (w, h) => {
      const key = `${w}x${h}`;
      if (key === seen || w < 1 || h < 1) return;
      seen = key;
      onSize(w, h);
    };
    const fromCss = (w, h) => report(Math.round(w * ratio()), Math.round(h * ratio()));
    if (!window.ResizeObserver) {
      const measure = () => fromCss(canvas.clientWidth, canvas.clientHeight);
      window.addEventListener('resize', measure);
      measure();
      return () => window.removeEventListener('resize', measure);
    }
    let exact = true;
    const observer = new ResizeObserver((entries) => {
      const e = entries[entries.length - 1];
      const device = e.devicePixelContentBoxSize && e.devicePixelContentBoxSize[0];
      const box = e.contentBoxSize ? e.contentBoxSize[0] : null;
      const w = box ? box.inlineSize : e.contentRect.width, h = box ? box.blockSize : e.contentRect.height;
      // Chromium's device emulation (its developer tools' device mode, a
      // test's device scale factor) reports the device-pixel box in CSS
      // pixels: a box further than a pixel from the CSS box times the
      // ratio is taken for that.
      const near = (d, css) => Math.abs(d - css * ratio()) <= 1;
      if (device && near(device.inlineSize, w) && near(device.blockSize, h)) report(device.inlineSize, device.blockSize);
      else fromCss(w, h);
    });
    try {
      observer.observe(canvas, { box: 'device-pixel-content-box' });
    } catch (e) {
      exact = false;
      observer.observe(canvas);
    }
    // Without the device-pixel box a new ratio alone reports nothing.
    let query = null;
    const onRatio = () => {
      if (query) query.removeEventListener('change', onRatio);
      query = matchMedia(`(resolution: ${ratio()}dppx)`);
      query.addEventListener('change', onRatio);
      fromCss(canvas.clientWidth, canvas.clientHeight);
    };
    if (!exact || !('devicePixelContentBoxSize' in ResizeObserverEntry.prototype)) onRatio();
    return () => {
      observer.disconnect();
      if (query) query.removeEventListener('change', onRatio);
    };
  }

  // The size the picture is drawn at for a canvas of w x h device pixels:
  // that size, or within the scaler's largest at the same shape.
  function drawnSize(w, h) {
    const f = Math.min(1, MaxWidth / w, MaxHeight / h);
    return f === 1 ? { width: w, height: h } : { width: Math.floor(w * f), height: Math.floor(h * f) };
  }

  // --- The 2D canvas: the module's scaler ------------------------------------

  class Flat {
    constructor(canvas) {
      this.name = '2d';
      this.context = canvas.getContext('2d', { alpha: false });
      this.image = null;
      this.fresh = true;
    }

    // A new size or machine: its scaled picture at that size.
    prepare(m, width, height) {
      if (!m.setScaledSize(width, height, true)) throw new Error(`no scaled picture of ${width} x ${height}`);
      this.rect = m.scalerLayout();
      this.fresh = true;
      return true;
    }

    // A machine made ready (screen.ready) at the size prepared: its first
    // picture goes on the canvas whole.
    adopt() { this.fresh = true; }

    // The scaled picture's changed rows onto the canvas (the whole canvas
    // after a new size: the letterbox too), through an ImageData over the
    // module's memory, made again only when that memory has moved.
    draw(m, p) {
      const rgba = m.renderScaled(p);
      const rows = m.scaledRows();
      const w = m.scaledWidth, h = m.scaledHeight;
      const i = this.image;
      if (!i || i.data.buffer !== rgba.buffer || i.data.byteOffset !== rgba.byteOffset || i.width !== w || i.height !== h)
        this.image = new ImageData(rgba, w, h);
      if (this.fresh) {
        this.context.putImageData(this.image, 0, 0);
        this.fresh = false;
      } else if (rows.end > rows.first) {
        const r = this.rect;
        this.context.putImageData(this.image, 0, 0, r.x, rows.first, r.width, rows.end - rows.first);
      }
    }

    lose() {}
  }

  // --- WebGL 2: the scaler's arithmetic on the GPU --------------------------

  const Vertex = `#version 300 es
    // One triangle that covers the viewport.
    void main() {
      gl_Position = vec4(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0, 0.0, 1.0);
    }`;

  // Tables are 2D textures 1024 texels wide: entry i at (i & 1023, i >> 10).
  const TableWidth = 1024;
  const Common = `#version 300 es
    precision highp float;
    precision highp int;
    precision highp usampler2D;
    precision highp isampler2D;
    uniform isampler2D taps;     // per output pixel: first, count, at
    uniform usampler2D weights;  // 16-bit weights
    ivec2 entry(int i) { return ivec2(i & ${TableWidth - 1}, i >> 10); }`;

  // Across: output column x of source row y, into an integer texture of the
  // picture's width and 400 rows (row y is source row y), from the frame's
  // bytes R, G, B, 255.
  const Across = `${Common}
    uniform usampler2D source;
    out uvec4 colour;
    void main() {
      int x = int(gl_FragCoord.x), y = int(gl_FragCoord.y);
      ivec4 t = texelFetch(taps, entry(x), 0);
      uvec4 sum = uvec4(128u);
      for (int k = 0; k < t.y; ++k)
        sum += texelFetch(source, ivec2(t.x + k, y), 0) * texelFetch(weights, entry(t.z + k), 0).r;
      colour = sum >> 8u;
    }`;

  // Down: the canvas pixel at gl_FragCoord (rows counted from the bottom)
  // inside the picture's rectangle, from the rows made across.
  const Down = `${Common}
    uniform usampler2D across;
    uniform ivec3 place;  // the rectangle's left and top column and row, the canvas's height
    out vec4 colour;
    void main() {
      int x = int(gl_FragCoord.x) - place.x;
      int row = place.z - 1 - int(gl_FragCoord.y) - place.y;
      ivec4 t = texelFetch(taps, entry(row), 0);
      uvec4 sum = uvec4(128u);
      for (int k = 0; k < t.y; ++k)
        sum += texelFetch(across, ivec2(x, t.x + k), 0) * texelFetch(weights, entry(t.z + k), 0).r;
      uvec4 c = sum >> 8u;
      colour = vec4(c.rgb, 255u) / 255.0;
    }`;

  // Software rasterisers, by the names their WebGL contexts report.
  const SoftwareRenderers = /SwiftShader|llvmpipe|softpipe|Software|Basic Render/i;

  // Whether WebGL 2 here runs on a GPU: asked of a context on a canvas of
  // its own (a canvas keeps the first kind of context it is given), which
  // is then let go.  Where the real renderer's name is hidden, a context
  // that the browser gives without a major performance caveat counts.
  function gpuAtHand() {
    const gl = document.createElement('canvas').getContext('webgl2', { failIfMajorPerformanceCaveat: true });
    if (!gl) return false;
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    const name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
    const lose = gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    return !SoftwareRenderers.test(name);
  }

  class Gpu {
    // A WebGL 2 context on canvas, or null; forced: also one the browser
    // runs slowly (a software rasteriser).
    static open(canvas, forced) {
      if (!forced && !gpuAtHand()) return null;
      const gl = canvas.getContext('webgl2', {
        alpha: false, antialias: false, depth: false, stencil: false, premultipliedAlpha: false,
        preserveDrawingBuffer: false, failIfMajorPerformanceCaveat: !forced,
      });
      if (!gl) return null;
      try {
        return new Gpu(gl);
      } catch (e) {
        return { failed: e };
      }
    }

    constructor(gl) {
      this.name = 'webgl';
      this.gl = gl;
      this.lost = false;
      gl.canvas.addEventListener('webglcontextlost', (e) => {
        e.preventDefault();
        this.lost = true;
      });
      gl.disable(gl.DITHER);
      gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
      this.across = this.program(Across);
      this.down = this.program(Down);
      this.source = this.texture(gl.RGBA8UI, LumoMachine.FrameWidth, LumoMachine.FrameHeight);
      this.tables = [];
      this.acrossTexture = null;
      this.framebuffer = gl.createFramebuffer();
    }

    program(fragment) {
      const gl = this.gl;
      const p = gl.createProgram();
      for (const [type, text] of [[gl.VERTEX_SHADER, Vertex], [gl.FRAGMENT_SHADER, fragment]]) {
        const s = gl.createShader(type);
        gl.shaderSource(s, text);
        gl.compileShader(s);
        if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) throw new Error(`a shader did not compile: ${gl.getShaderInfoLog(s)}`);
        gl.attachShader(p, s);
      }
      gl.linkProgram(p);
      if (!gl.getProgramParameter(p, gl.LINK_STATUS)) throw new Error(`the shaders did not link: ${gl.getProgramInfoLog(p)}`);
      return p;
    }

    // An integer texture of w x h texels, read texel by texel.
    texture(format, w, h) {
      const gl = this.gl;
      const t = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, t);
      gl.texStorage2D(gl.TEXTURE_2D, 1, format, w, h);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      return t;
    }

    // A table of entries (`per` values each) as a texture TableWidth wide.
    table(format, type, per, values) {
      const gl = this.gl;
      const count = Math.max(1, values.length / per);
      const rows = Math.ceil(count / TableWidth);
      const padded = new values.constructor(TableWidth * rows * per);
      padded.set(values);
      const t = this.texture(format, TableWidth, rows);
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, TableWidth, rows, per === 4 ? gl.RGBA_INTEGER : gl.RED_INTEGER, type, padded);
      return t;
    }

    // The scaler's weights at this size as tables, and the texture across.
    prepare(m, width, height) {
      const gl = this.gl;
      if (this.lost || gl.isContextLost()) return false;
      const most = gl.getParameter(gl.MAX_TEXTURE_SIZE);
      if (!m.setScaledSize(width, height, false)) throw new Error(`no scaled picture of ${width} x ${height}`);
      const layout = m.scalerLayout();
      if (layout.width > most || gl.drawingBufferWidth !== width || gl.drawingBufferHeight !== height) return false;
      for (const t of this.tables) gl.deleteTexture(t);
      if (this.acrossTexture) gl.deleteTexture(this.acrossTexture);
      const quads = (taps) => {
        const q = new Int32Array((taps.length / 3) * 4);
        for (let i = 0, j = 0; i < taps.length; i += 3, j += 4) q.set(taps.subarray(i, i + 3), j);
        return q;
      };
      this.tables = [
        this.table(gl.RGBA32I, gl.INT, 4, quads(layout.across.taps)),
        this.table(gl.R16UI, gl.UNSIGNED_SHORT, 1, layout.across.weights),
        this.table(gl.RGBA32I, gl.INT, 4, quads(layout.down.taps)),
        this.table(gl.R16UI, gl.UNSIGNED_SHORT, 1, layout.down.weights),
      ];
      this.acrossTexture = this.texture(gl.RGBA8UI, layout.width, LumoMachine.FrameHeight);
      gl.bindFramebuffer(gl.FRAMEBUFFER, this.framebuffer);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, this.acrossTexture, 0);
      const complete = gl.checkFramebufferStatus(gl.FRAMEBUFFER) === gl.FRAMEBUFFER_COMPLETE;
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      this.rect = layout;
      this.width = width;
      this.height = height;
      this.fresh = true;  // the texture across is to be made whole
      return complete;
    }

    // A machine made ready (screen.ready) at the size prepared: the weights
    // are the same, its first picture is uploaded and made across whole.
    adopt() { this.fresh = true; }

    bind(program, unit, name, texture) {
      const gl = this.gl;
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.bindTexture(gl.TEXTURE_2D, texture);
      gl.uniform1i(gl.getUniformLocation(program, name), unit);
    }

    // Renders p, uploads the rows that changed, makes them across, and
    // draws the whole canvas down from the texture across.
    draw(m, p) {
      const gl = this.gl;
      const frame = m.render(p);
      let first = frame.first, end = frame.end;
      if (this.fresh) {
        first = 0;
        end = LumoMachine.FrameHeight;
        this.fresh = false;
      }
      const r = this.rect;
      gl.disable(gl.SCISSOR_TEST);
      if (end > first) {
        const rowBytes = LumoMachine.FrameWidth * 4;
        gl.bindTexture(gl.TEXTURE_2D, this.source);
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, first, LumoMachine.FrameWidth, end - first, gl.RGBA_INTEGER,
                         gl.UNSIGNED_BYTE, frame.pixels.subarray(first * rowBytes, end * rowBytes));
        gl.bindFramebuffer(gl.FRAMEBUFFER, this.framebuffer);
        gl.viewport(0, 0, r.width, LumoMachine.FrameHeight);
        gl.enable(gl.SCISSOR_TEST);
        gl.scissor(0, first, r.width, end - first);
        gl.useProgram(this.across);
        this.bind(this.across, 0, 'source', this.source);
        this.bind(this.across, 1, 'taps', this.tables[0]);
        this.bind(this.across, 2, 'weights', this.tables[1]);
        gl.drawArrays(gl.TRIANGLES, 0, 3);
        gl.disable(gl.SCISSOR_TEST);
      }
      // The canvas is drawn whole every time (its buffer is not kept).
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      gl.viewport(0, 0, this.width, this.height);
      gl.clearColor(0, 0, 0, 1);
      gl.clear(gl.COLOR_BUFFER_BIT);
      gl.enable(gl.SCISSOR_TEST);
      gl.scissor(r.x, this.height - r.y - r.height, r.width, r.height);
      gl.useProgram(this.down);
      this.bind(this.down, 0, 'across', this.acrossTexture);
      this.bind(this.down, 1, 'taps', this.tables[2]);
      this.bind(this.down, 2, 'weights', this.tables[3]);
      gl.uniform3i(gl.getUniformLocation(this.down, 'place'), r.x, r.y, this.height);
      gl.drawArrays(gl.TRIANGLES, 0, 3);
      gl.disable(gl.SCISSOR_TEST);
    }

    lose() {
      const e = this.gl.getExtension('WEBGL_lose_context');
      if (e) e.loseContext();
    }
  }

  // --- The screen --------------------------------------------------------------

  class Screen {
    constructor(canvas, options) {
      this.canvas = canvas;
      this.options = options;
      this.width = 0;
      this.height = 0;
      this.machine = null;  // the machine the drawing way was prepared for
      this.way = null;
      this.failure = '';    // why WebGL gave way, when it did
      this.choose(options.backend || 'auto');
      this.stopWatching = watchSize(canvas, (w, h) => this.resized(w, h));
    }

    get backend() { return this.way.name; }

    choose(backend) {
      if (backend === 'webgl' || backend === 'auto') {
        const gpu = Gpu.open(this.canvas, backend === 'webgl');
        if (gpu && !gpu.failed) {
          this.way = gpu;
          return;
        }
        if (gpu && gpu.failed) {
          this.failure = gpu.failed.message;
          this.replaceCanvas();
        }
      }
      this.way = new Flat(this.canvas);
    }

    // A fresh canvas element in place of one that holds a WebGL context
    // (a canvas keeps the first kind of context it was given).
    replaceCanvas() {
      const fresh = this.canvas.cloneNode(false);
      this.canvas.replaceWith(fresh);
      this.canvas = fresh;
      if (this.stopWatching) {
        this.stopWatching();
        this.stopWatching = watchSize(fresh, (w, h) => this.resized(w, h));
      }
    }

    toFlat(why) {
      this.failure = why;
      this.way.lose();
      this.replaceCanvas();
      this.way = new Flat(this.canvas);
      this.machine = null;
      if (this.width) this.resized(this.width, this.height, true);
    }

    resized(w, h, again = false) {
      if (!again && w === this.width && h === this.height) return;
      const size = drawnSize(w, h);
      this.canvas.width = size.width;
      this.canvas.height = size.height;
      this.width = size.width;
      this.height = size.height;
      this.machine = null;
      if (this.options.onSize) this.options.onSize(this.width, this.height);
    }

    // Draws picture p of machine m; true once the canvas shows it as it
    // stays (see the flash-softening filter in machine.js).
    draw(m, p) {
      if (!this.width) return true;
      if (this.way.lost) this.toFlat('the WebGL context was lost');
      if (this.machine !== m) {
        if (this.machine && m.readyFor === this.readiness()) {
          this.way.adopt();
        } else if (!this.way.prepare(m, this.width, this.height)) {
          this.toFlat(`WebGL cannot draw ${this.width} x ${this.height}`);
          this.way.prepare(m, this.width, this.height);
        }
        this.machine = m;
      }
      this.way.draw(m, p);
      return m.gentleSettled();
    }

    // The next drawing starts whole (the machine or its size is new).
    forget() { this.machine = null; }

    // Machine m, which has not drawn yet, gets its scaled picture (or the
    // scaler's weights, for the GPU) at the size the screen draws now, so
    // that its first drawing waits for nothing; drawn at another size or
    // another way, it is prepared as any new machine is.
    ready(m) {
      if (!this.width || !this.machine) return;
      if (!m.setScaledSize(this.width, this.height, this.way.name === '2d')) return;
      m.readyFor = this.readiness();
    }

    // What a machine made ready is ready for: the size and the way (which
    // stays prepared for it while the machine drawing is the one it was
    // prepared for, or one made ready for the same).
    readiness() { return `${this.width}x${this.height} ${this.way.name}`; }
  }

  return { open: (canvas, options = {}) => new Screen(canvas, options) };
})();
