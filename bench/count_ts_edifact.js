// Counts the segments of an interchange with the streaming parser of the npm
// package "ts-edifact": node count_ts_edifact.js FILE (NODE_PATH names node_modules).
'use strict';
const fs = require('fs');
// The package's index pulls in its table builder and that one's
// dependencies; the parser module alone is all that is needed here.
const { Parser } = require('ts-edifact/lib/parser');
const { Configuration } = require('ts-edifact/lib/configuration');
const { NullValidator } = require('ts-edifact/lib/validator');

// No validation (segments are only counted), and the Latin-1 character set:
// this parser's own UNOA table leaves out the digits.
const parser = new Parser(new Configuration({ charset: 'UNOC', validator: new NullValidator() }));
let segments = 0;

const holdRelease = require('./hold_release')();
parser.onOpenSegment = () => { segments++; };
fs.createReadStream(process.argv[2], { encoding: 'latin1', highWaterMark: 1 << 16 })
  .on('data', (chunk) => parser.write(holdRelease(chunk)))
  .on('end', () => { parser.end(); console.log(segments); })
  .on('error', (e) => { console.error(e.message); process.exit(1); });
