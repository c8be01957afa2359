// Runs the Khronos glTF validator over glTF and GLB files and prints one line per file:
//   <errors> <warnings> <path> [first error codes and messages]
// Usage: node validate-gltf.js VALIDATOR_MODULE_DIR FILE...
// Exits 0 when every file was validated (whatever it holds), 1 when one could not be.
'use strict';
const fs = require('fs');
const path = require('path');
const validator = require(process.argv[2]);

async function validate(file) {
  const bytes = new Uint8Array(fs.readFileSync(file));
  const report = await validator.validateBytes(bytes, {
    uri: path.basename(file),
    maxIssues: 20,
    externalResourceFunction: (uri) =>
      new Promise((resolve, reject) => {
        fs.readFile(path.resolve(path.dirname(file), decodeURIComponent(uri)), (err, data) =>
          err ? reject(err.toString()) : resolve(new Uint8Array(data)));
      }),
  });
  const errors = report.issues.messages.filter((m) => m.severity === 0);
  const first = errors.slice(0, 3).map((m) => `${m.code} ${m.pointer || ''} ${m.message}`);
  console.log(`${report.issues.numErrors} ${report.issues.numWarnings} ${file}` +
              (first.length ? ` | ${first.join(' | ')}` : ''));
}

(async () => {
  let failed = false;
  for (const file of process.argv.slice(3)) {
    try {
      await validate(file);
    } catch (e) {
      console.log(`? ? ${file} | ${e}`);
      failed = true;
    }
  }
  process.exit(failed ? 1 : 0);
})();
