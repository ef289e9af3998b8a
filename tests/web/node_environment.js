// The unit tests under node see the environment of the process (GoogleTest
// reads its sharding variables from it).
Module.preRun = Module.preRun || [];
Module.preRun.push(() => Object.assign(ENV, process.env));
