// Runs an INP file through the EPANET engine as its command-line program does and prints
// the report the engine writes (its [REPORT] section decides what the report holds).
// Usage: node report.mjs FILE.INP   (status 0 when the run ended, 1 otherwise)
import { Project, Workspace } from "epanet-js";
import fs from "fs";

const file = process.argv[2];
if (!file) {
  console.error("usage: node report.mjs FILE.INP");
  process.exit(1);
}
try {
  const ws = new Workspace();
  await ws.loadModule();
  const model = new Project(ws);
  ws.writeFile("net.inp", fs.readFileSync(file));
  model.runProject("net.inp", "net.rpt", "net.out");
  process.stdout.write(ws.readFile("net.rpt"));
} catch (error) {
  console.error(`EPANET could not run ${file}: ${error.message ?? error}`);
  process.exit(1);
}
