// Reads the recorder's pictures: indexed PNGs whose palette index is the
// colour number. Only what demo_record writes (palette, bit depth 1 to 8, no
// interlace) is accepted.
import { readFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// { width, height, pixels, palette }: one colour number a pixel, row by row,
// and the palette as 0xRRGGBB numbers.
export function readIndexedPng(path) {
  const bytes = readFileSync(path);
  if (bytes.readUInt32BE(0) !== 0x89504e47) throw new Error(`${path} is not a PNG`);
  let width = 0;
  let height = 0;
  let depth = 0;
  const data = [];
  const palette = [];
  for (let at = 8; at < bytes.length; ) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      if (body[9] !== 3 || body[12] !== 0) throw new Error(`${path} is not an indexed, non-interlaced PNG`);
    } else if (type === 'PLTE') {
      for (let i = 0; i + 2 < length; i += 3) palette.push((body[i] << 16) | (body[i + 1] << 8) | body[i + 2]);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = Math.ceil((width * depth) / 8);
  const pixels = new Uint8Array(width * height);
  let previous = new Uint8Array(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Uint8Array.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; ++x) {
      const a = x > 0 ? line[x - 1] : 0;
      const b = previous[x];
      const c = x > 0 ? previous[x - 1] : 0;
      const add = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      if (add === undefined) throw new Error(`${path}: unknown row filter ${filter}`);
      line[x] = (line[x] + add) & 255;
    }
    const perByte = 8 / depth;
    for (let x = 0; x < width; ++x) {
      const shift = 8 - depth * ((x % perByte) + 1);
      pixels[y * width + x] = (line[Math.floor(x / perByte)] >> shift) & ((1 << depth) - 1);
    }
    previous = line;
  }
  return { width, height, pixels, palette };
}
