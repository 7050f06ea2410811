// Counts the segments of an interchange with the streaming parser of the npm
// package "edifact": node count_edifact.js FILE (NODE_PATH names node_modules).
'use strict';
const fs = require('fs');
const { Parser } = require('edifact');

const parser = new Parser();
let segments = 0;

const holdRelease = require('./hold_release')();
parser.on('opensegment', () => { segments++; });
fs.createReadStream(process.argv[2], { encoding: 'latin1', highWaterMark: 1 << 16 })
  .on('data', (chunk) => parser.write(holdRelease(chunk)))
  .on('end', () => { parser.end(); console.log(segments); })
  .on('error', (e) => { console.error(e.message); process.exit(1); });
