// The picture of the text cursor's blinking cell: an animated PNG of two
// frames, looping, written by hand (the PNG chunks, CRC-32 and a zlib stream
// of stored blocks) so the page needs no library for it. Needs nothing from
// the other scripts; screen.js lays the picture over the screen.
'use strict';

var demoPage = window.demoPage || {};

demoPage.blinkingPicture = (function () {
  const crcTable = Uint32Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  function crc32(bytes) {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  // A zlib stream of stored blocks.
  function zlibStored(data) {
    const blocks = Math.max(1, Math.ceil(data.length / 65535));
    const out = new Uint8Array(2 + blocks * 5 + data.length + 4);
    const view = new DataView(out.buffer);
    out[0] = 0x78;
    out[1] = 0x01;
    let o = 2;
    for (let i = 0; i < blocks; ++i) {
      const part = data.subarray(i * 65535, (i + 1) * 65535);
      out[o] = i === blocks - 1 ? 1 : 0;
      view.setUint16(o + 1, part.length, true);
      view.setUint16(o + 3, ~part.length & 0xffff, true);
      out.set(part, o + 5);
      o += 5 + part.length;
    }
    let a = 1;
    let b = 0;
    for (const x of data) {
      a = (a + x) % 65521;
      b = (b + a) % 65521;
    }
    view.setUint32(o, ((b << 16) | a) >>> 0);
    return out;
  }

  // The w x h RGBA pixels for ms milliseconds, then nothing for as long, or
  // when still a plain picture of the pixels. Its data is stored, not
  // compressed: it is a few kilobytes, made only when the text changes.
  function blinkingPicture(rgba, w, h, ms, still = false) {
    const chunks = [];
    function chunk(type, ...fields) {
      const length = fields.reduce((n, f) => n + (typeof f === 'number' ? 4 : f.length), 0);
      const c = new Uint8Array(12 + length);
      const view = new DataView(c.buffer);
      view.setUint32(0, length);
      for (let i = 0; i < 4; ++i) c[4 + i] = type.charCodeAt(i);
      let o = 8;
      for (const f of fields) {
        if (typeof f === 'number') view.setUint32(o, f);
        else c.set(f, o);
        o += typeof f === 'number' ? 4 : f.length;
      }
      view.setUint32(o, crc32(c.subarray(4, o)));
      chunks.push(c);
    }
    // Sequence number, size, offset, ms / 1000 s, then how the frame is left
    // (cleared) and drawn (over nothing).
    const delay = Uint8Array.of(ms >> 8, ms & 0xff, 1000 >> 8, 1000 & 0xff, 1, 0);
    const frame = (sequence, fw, fh) => [sequence, fw, fh, 0, 0, delay];
    const rows = new Uint8Array(h * (1 + w * 4)); // each row's filter byte, 0, then its pixels
    for (let y = 0; y < h; ++y) rows.set(rgba.subarray(y * w * 4, (y + 1) * w * 4), y * (1 + w * 4) + 1);
    chunk('IHDR', w, h, Uint8Array.of(8, 6, 0, 0, 0)); // 8 bits a channel, RGBA
    if (!still) {
      chunk('acTL', 2, 0); // two frames, for ever
      chunk('fcTL', ...frame(0, w, h));
    }
    chunk('IDAT', zlibStored(rows));
    if (!still) {
      chunk('fcTL', ...frame(1, 1, 1));
      chunk('fdAT', 2, zlibStored(new Uint8Array(5))); // one clear pixel
    }
    chunk('IEND');
    const png = new Uint8Array(8 + chunks.reduce((n, c) => n + c.length, 0));
    png.set([137, 80, 78, 71, 13, 10, 26, 10]);
    let o = 8;
    for (const c of chunks) {
      png.set(c, o);
      o += c.length;
    }
    return png;
  }

  return blinkingPicture;
})();
