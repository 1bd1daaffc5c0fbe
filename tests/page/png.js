// png.js - the pixels of a PNG file, for the page's tests: the program's
// --shot files and Chromium's screenshots.  8-bit greyscale, RGB, grey with
// alpha and RGBA, not interlaced (what both write); anything else throws.
//
//   const { width, height, rgba } = readPng(buffer);   // rgba: 4 bytes a pixel
'use strict';

const zlib = require('zlib');

const Channels = { 0: 1, 2: 3, 4: 2, 6: 4 };  // by colour type

// Undoes the filter of one row (filter type, the row's bytes, the row
// above, bytes per pixel), in place.
function unfilter(type, row, above, bpp) {
  for (let i = 0; i < row.length; ++i) {
    const a = i >= bpp ? row[i - bpp] : 0;
    const b = above ? above[i] : 0;
    const c = i >= bpp && above ? above[i - bpp] : 0;
    let add;
    switch (type) {
      case 0: add = 0; break;
      case 1: add = a; break;
      case 2: add = b; break;
      case 3: add = (a + b) >> 1; break;
      case 4: {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        break;
      }
      default: throw new Error(`PNG: filter type ${type}`);
    }
    row[i] = (row[i] + add) & 255;
  }
}

function readPng(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG file');
  let width = 0, height = 0, type = 0;
  const data = [];
  for (let at = 8; at + 8 <= buffer.length;) {
    const length = buffer.readUInt32BE(at);
    const kind = buffer.toString('ascii', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      type = body[9];
      if (body[8] !== 8 || !(type in Channels) || body[12] !== 0)
        throw new Error(`PNG: depth ${body[8]}, colour type ${type}, interlace ${body[12]} not read here`);
    } else if (kind === 'IDAT') {
      data.push(body);
    } else if (kind === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  const channels = Channels[type];
  const stride = width * channels;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const rgba = Buffer.alloc(width * height * 4);
  let above = null;
  for (let y = 0; y < height; ++y) {
    const row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    unfilter(raw[y * (stride + 1)], row, above, channels);
    for (let x = 0; x < width; ++x) {
      const s = x * channels, d = (y * width + x) * 4;
      const grey = channels < 3;
      rgba[d] = row[s];
      rgba[d + 1] = grey ? row[s] : row[s + 1];
      rgba[d + 2] = grey ? row[s] : row[s + 2];
      rgba[d + 3] = channels === 4 ? row[s + 3] : channels === 2 ? row[s + 1] : 255;
    }
    above = row;
  }
  return { width, height, rgba };
}

// Pixels that differ between two pictures of the same size (alpha
// ignored), or -1 when their sizes differ.
function differingPixels(a, b) {
  if (a.width !== b.width || a.height !== b.height) return -1;
  let n = 0;
  for (let i = 0; i < a.rgba.length; i += 4)
    if (a.rgba[i] !== b.rgba[i] || a.rgba[i + 1] !== b.rgba[i + 1] || a.rgba[i + 2] !== b.rgba[i + 2]) ++n;
  return n;
}

module.exports = { readPng, differingPixels };
