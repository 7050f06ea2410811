// Counts the segments of an interchange with the streaming parser of the npm
// package "edifact": node count_edifact.js FILE (NODE_PATH names node_modules).
'use strict';
const fs = require('fs');
const { Parser } = require('edifact');

const parser = new Parser();
let segments = 0;

// The parser loses a release character that ends a chunk (the character it
// releases comes with the next chunk and is taken as a separator): keep such
// a release character back and hand it over with the next chunk.
let held = '';
function holdRelease(chunk) {
  let text = held + chunk;
  let n = 0;
  while (n < text.length && text.charCodeAt(text.length - 1 - n) === 63) n++;
  held = n % 2 ? '?' : '';
  return held ? text.slice(0, -1) : text;
}
parser.on('opensegment', () => { segments++; });
fs.createReadStream(process.argv[2], { encoding: 'latin1', highWaterMark: 1 << 16 })
  .on('data', (chunk) => parser.write(holdRelease(chunk)))
  .on('end', () => { parser.end(); console.log(segments); })
  .on('error', (e) => { console.error(e.message); process.exit(1); });
