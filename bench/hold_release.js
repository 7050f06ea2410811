// Both parsers lose a release character that ends a chunk (the character it
// releases comes with the next chunk and is taken as a separator): hold such
// a release character back and hand it over with the next chunk.
'use strict';
module.exports = function makeHoldRelease() {
  let held = '';
  return function holdRelease(chunk) {
    const text = held + chunk;
    let n = 0;
    while (n < text.length && text.charCodeAt(text.length - 1 - n) === 63) n++;
    held = n % 2 ? '?' : '';
    return held ? text.slice(0, -1) : text;
  };
};
