// Runs the EPANET engine on an INP file as its command-line program does: reads the file,
// solves it and writes its report (as the file's [REPORT] section asks) and binary output.
// Prints the best time of the runs in milliseconds (the engine loaded beforehand, the
// copy of the file into the engine's file system not counted) and the report's size.
// Usage: node run.mjs FILE.INP [RUNS]   (status 0 when every run succeeded)
import { Project, Workspace } from "epanet-js";
import fs from "fs";

const file = process.argv[2];
const runs = Number(process.argv[3] ?? 5);
if (!file || !(runs >= 1)) {
  console.error("usage: node run.mjs FILE.INP [RUNS]");
  process.exit(2);
}
try {
  const ws = new Workspace();
  await ws.loadModule();
  const text = fs.readFileSync(file);
  let best = Infinity;
  let reportBytes = 0;
  for (let r = 0; r < runs; ++r) {
    ws.writeFile("net.inp", text);
    const model = new Project(ws);
    const start = performance.now();
    model.runProject("net.inp", "net.rpt", "net.out");
    best = Math.min(best, performance.now() - start);
    reportBytes = ws.readFile("net.rpt").length;
  }
  console.log(`${best.toFixed(2)} ms ${reportBytes} report bytes`);
} catch (error) {
  console.error(`EPANET could not run ${file}: ${error.message ?? error}`);
  process.exit(1);
}
